"""Trains the edge network on a set written by make_dataset.py (CPU, fixed seed)."""
import argparse
import ctypes
import math
import os
import time

import numpy as np
import torch
import torch.nn.functional as F

from model import EdgeNet


def balanced_edge_loss(logits, target, negative_floor=0.0):
    """Class-balanced cross-entropy: edge pixels are rare, so each class gets half the weight. A floor
    on the weight of the non-edge pixels makes false edges cost more: the detector sums the map along
    lines, so a faint line across the background can outweigh a page edge."""
    pos = target.sum(dim=(1, 2, 3), keepdim=True)
    total = target[0].numel()
    beta = (total - pos) / total
    weight = torch.where(target > 0.5, beta, torch.clamp(1 - beta, min=negative_floor))
    return (F.binary_cross_entropy_with_logits(logits, target, weight=weight, reduction="sum")
            / (2 * total * target.shape[0]) * 10)


def dice_loss(logits, target):
    prob = torch.sigmoid(logits)
    inter = (prob * target).sum(dim=(1, 2, 3))
    return (1 - (2 * inter + 1) / (prob.sum(dim=(1, 2, 3)) + target.sum(dim=(1, 2, 3)) + 1)).mean()


def region_loss(logits, target):
    return F.binary_cross_entropy_with_logits(logits, target) + dice_loss(logits, target)


def total_loss(sides, fused, edge, region, negative_floor=0.0):
    """Deep supervision: each side output is trained at its own resolution on pooled targets (an edge
    anywhere in a cell marks the cell), the fused output at full resolution. The balanced loss alone
    makes thick edges; the Dice term on the fused edges keeps them thin, and a thick or doubled edge
    shifts the lines the detector finds."""
    loss = (balanced_edge_loss(fused[:, 0:1], edge, negative_floor) + dice_loss(fused[:, 0:1], edge)
            + region_loss(fused[:, 1:2], region))
    for out in sides:
        k = edge.shape[-1] // out.shape[-1]
        loss = loss + balanced_edge_loss(out[:, 0:1], F.max_pool2d(edge, k), negative_floor) \
            + region_loss(out[:, 1:2], F.avg_pool2d(region, k))
    return loss


def keep_freed_memory():
    """glibc returns big freed blocks to the system at once, and on this kind of machine the page faults
    of getting them back cost more than the arithmetic; keep the heap instead."""
    libc = ctypes.CDLL("libc.so.6")
    m_trim_threshold, m_top_pad, m_mmap_threshold = -1, -2, -3
    libc.mallopt(m_mmap_threshold, 32 * 1024 * 1024)
    libc.mallopt(m_trim_threshold, 1 << 30)
    libc.mallopt(m_top_pad, 256 * 1024 * 1024)


def dihedral(x, k, flip):
    """Rotation by k quarter turns and an optional mirror on NHWC / NCHW-less tensors (dims 1, 2)."""
    x = torch.rot90(x, k, dims=(1, 2))
    return torch.flip(x, dims=(2,)) if flip else x


def batch(data, idx, rng):
    images, edges, regions = data
    idx = np.sort(idx)
    x = torch.from_numpy(images[idx].astype(np.float32) / 255.0)
    e = torch.from_numpy(edges[idx].astype(np.float32))
    r = torch.from_numpy(regions[idx].astype(np.float32))
    k, flip = int(rng.integers(4)), bool(rng.integers(2))
    x, e, r = dihedral(x, k, flip), dihedral(e, k, flip), dihedral(r, k, flip)
    return x.contiguous(), e[:, None].contiguous(), r[:, None].contiguous()


def load_onnx_weights(model, path):
    """Starts from an exported model file: its convolutions (BatchNorm folded in by the export) are
    matched to the network's convolutions in the order they run, and each BatchNorm becomes the
    identity plus the folded bias. Returns the model; train it with the BatchNorm statistics frozen
    (train_mode), as the file no longer knows them."""
    import onnx
    from onnx import numpy_helper
    proto = onnx.load(path)
    weights = {t.name: numpy_helper.to_array(t) for t in proto.graph.initializer}
    convs = [n for n in proto.graph.node if n.op_type == "Conv"]
    order = []
    hooks = [m.register_forward_hook(lambda m, i, o: order.append(m)) for m in model.modules()
             if isinstance(m, torch.nn.Conv2d)]
    model.eval()
    with torch.no_grad():
        model(torch.zeros(1, 256, 256, 3))
    for h in hooks:
        h.remove()
    if len(order) != len(convs):
        raise SystemExit(f"{path}: {len(convs)} convolutions, the network has {len(order)}")
    following_bn = {}
    for module in model.modules():
        if isinstance(module, torch.nn.Sequential) and len(module) == 3 and isinstance(module[1], torch.nn.BatchNorm2d):
            following_bn[module[0]] = module[1]
    with torch.no_grad():
        for conv, node in zip(order, convs):
            w = torch.from_numpy(weights[node.input[1]].copy())
            b = torch.from_numpy(weights[node.input[2]].copy()) if len(node.input) > 2 else torch.zeros(w.shape[0])
            if conv.weight.shape != w.shape:
                raise SystemExit(f"{path}: weight {tuple(w.shape)} where the network has {tuple(conv.weight.shape)}")
            conv.weight.copy_(w)
            if conv in following_bn:
                bn = following_bn[conv]
                bn.running_mean.zero_()
                bn.running_var.fill_(1 - bn.eps)
                bn.weight.fill_(1)
                bn.bias.copy_(b)
            else:
                conv.bias.copy_(b)
    return model


def train_mode(model, freeze_bn):
    model.train()
    if freeze_bn:
        for m in model.modules():
            if isinstance(m, torch.nn.BatchNorm2d):
                m.eval()


def evaluate(model, data, idx, rng, freeze_bn=False):
    model.eval()
    losses, ious = [], []
    with torch.no_grad():
        for start in range(0, len(idx), 32):
            x, e, r = batch(data, idx[start:start + 32], rng)
            sides, fused = model.training_logits(x)
            losses.append(float(total_loss(sides, fused, e, r)))
            pred = fused[:, 1:2] > 0
            inter = (pred & (r > 0.5)).sum().item()
            union = (pred | (r > 0.5)).sum().item()
            ious.append(inter / max(union, 1))
    train_mode(model, freeze_bn)
    return float(np.mean(losses)), float(np.mean(ious))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--data", required=True, nargs="+", help="folders written by make_dataset.py")
    parser.add_argument("--out", required=True, help="checkpoint file (.pt)")
    parser.add_argument("--steps", type=int, default=3000)
    parser.add_argument("--batch", type=int, default=16)
    parser.add_argument("--lr", type=float, default=3e-3)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--threads", type=int, default=3)
    parser.add_argument("--init", help="checkpoint to start from (fine-tuning)")
    parser.add_argument("--init-onnx", help="exported model file to start from (fine-tuning with frozen "
                                            "BatchNorm statistics)")
    parser.add_argument("--stop-at", type=int, help="stop after this step, keeping the schedule of --steps")
    parser.add_argument("--log-every", type=int, default=100, help="steps between reports and checkpoints")
    parser.add_argument("--keep-checkpoints", action="store_true",
                        help="also keep each checkpoint as OUT_<step>.pt, to choose the step on a validation set")
    parser.add_argument("--negative-floor", type=float, default=0.0,
                        help="least weight of a non-edge pixel in the edge loss (0: plain class balance)")
    args = parser.parse_args()

    keep_freed_memory()
    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    rng = np.random.default_rng(args.seed)

    parts = [[np.load(os.path.join(d, n + ".npy"), mmap_mode="r") for n in ("images", "edges", "regions")]
             for d in args.data]
    data = [np.concatenate([p[i] for p in parts]) for i in range(3)]
    count = len(data[0])
    order = rng.permutation(count)
    val_idx, train_idx = order[:256], order[256:]

    model = EdgeNet()
    if args.init:
        model.load_state_dict(torch.load(args.init))
    if args.init_onnx:
        load_onnx_weights(model, args.init_onnx)
    freeze_bn = bool(args.init_onnx)
    train_mode(model, freeze_bn)
    opt = torch.optim.AdamW(model.parameters(), lr=args.lr, weight_decay=1e-4)
    warmup = min(200, args.steps // 10)
    sched = torch.optim.lr_scheduler.LambdaLR(
        opt, lambda s: min(1.0, (s + 1) / warmup) * 0.5 * (1 + math.cos(math.pi * min(s, args.steps) / args.steps)))

    start, running = time.time(), []
    last = min(args.steps, args.stop_at or args.steps)
    for step in range(1, last + 1):
        x, e, r = batch(data, rng.choice(train_idx, args.batch, replace=False), rng)
        sides, fused = model.training_logits(x)
        loss = total_loss(sides, fused, e, r, args.negative_floor)
        opt.zero_grad()
        loss.backward()
        opt.step()
        sched.step()
        running.append(float(loss))
        if step % args.log_every == 0 or step == last:
            msg = f"step {step} loss {np.mean(running):.4f} lr {sched.get_last_lr()[0]:.5f} {time.time() - start:.0f}s"
            running = []
            if step % 500 == 0 or step == last:
                vl, viou = evaluate(model, data, val_idx, np.random.default_rng(0), freeze_bn)
                msg += f" | val loss {vl:.4f} region IoU {viou:.4f}"
            torch.save(model.state_dict(), args.out)
            if args.keep_checkpoints:
                torch.save(model.state_dict(), f"{os.path.splitext(args.out)[0]}_{step}.pt")
            print(msg, flush=True)
    torch.save(model.state_dict(), args.out)


if __name__ == "__main__":
    main()
