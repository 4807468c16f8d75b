"""Exports a trained checkpoint to ONNX that OpenCV 4.6's dnn module loads, and checks it there.

BatchNorm is folded into the convolutions by the export; Identity nodes, which OpenCV 4.6 does not
load in every position, are removed afterwards.
"""
import argparse
import io

import cv2
import numpy as np
import onnx
import torch

from model import EdgeNet

INPUT_NAME = "hed_input"
OUTPUT_NAMES = ("edge_map", "region_map")


def remove_identities(graph):
    """Rewires every consumer of an Identity node to the node's input, then drops the node."""
    outputs = {o.name for o in graph.output}
    for node in [n for n in graph.node if n.op_type == "Identity"]:
        src, dst = node.input[0], node.output[0]
        if dst in outputs:
            # Keep the graph output's name: let the producer write it directly.
            for other in graph.node:
                other.output[:] = [dst if o == src else o for o in other.output]
                if other is not node:
                    other.input[:] = [dst if i == src else i for i in other.input]
        else:
            for other in graph.node:
                other.input[:] = [src if i == dst else i for i in other.input]
        graph.node.remove(node)


def export(model, path):
    model.eval()
    dummy = torch.rand(1, 256, 256, 3)
    buf = io.BytesIO()
    torch.onnx.export(model, dummy, buf, opset_version=11, input_names=[INPUT_NAME],
                      output_names=list(OUTPUT_NAMES), do_constant_folding=True)
    proto = onnx.load_from_string(buf.getvalue())
    remove_identities(proto.graph)
    onnx.checker.check_model(proto)
    onnx.save(proto, path)
    return proto


def check_with_opencv(model, path, seed=0):
    """Runs the file through cv2.dnn and compares it with the PyTorch model; returns the max difference."""
    x = np.random.default_rng(seed).random((1, 256, 256, 3), dtype=np.float32)
    net = cv2.dnn.readNetFromONNX(path)
    net.setInput(x)
    got = net.forward(list(OUTPUT_NAMES))
    with torch.no_grad():
        want = model(torch.from_numpy(x))
    return max(float(np.abs(g.reshape(-1) - w.numpy().reshape(-1)).max()) for g, w in zip(got, want))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--checkpoint", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    torch.manual_seed(0)
    model = EdgeNet()
    model.load_state_dict(torch.load(args.checkpoint))
    proto = export(model, args.out)
    ops = sorted({n.op_type for n in proto.graph.node})
    diff = check_with_opencv(model, args.out)
    print(f"wrote {args.out}: operators {', '.join(ops)}; OpenCV {cv2.__version__} vs PyTorch max diff {diff:.2e}")
    if diff > 1e-3:
        raise SystemExit("OpenCV output differs from PyTorch")


if __name__ == "__main__":
    main()
