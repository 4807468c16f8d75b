"""A small holistically-nested edge network with a second, page-region output.

Depthwise-separable blocks over five strides; every stage has a side output (edge and region
logits), upsampled to the finest stride (half the input size) and fused there by a 1x1 convolution;
the fused probabilities are upsampled once more to the input size. Fusing at half size gives the
same maps for a quarter of the cost, as the finest side output has that resolution anyway. Input is
1 x 256 x 256 x 3 float RGB in 0..1 (channels last), outputs are the edge and region probability
maps, each 1 x 1 x 256 x 256, after a sigmoid.
"""
import torch
import torch.nn as nn
import torch.nn.functional as F


def conv_bn_relu(cin, cout, kernel, stride=1, groups=1):
    return nn.Sequential(
        nn.Conv2d(cin, cout, kernel, stride, kernel // 2, groups=groups, bias=False),
        nn.BatchNorm2d(cout),
        nn.ReLU(inplace=True),
    )


class SeparableBlock(nn.Sequential):
    def __init__(self, cin, cout, stride=1):
        super().__init__(conv_bn_relu(cin, cin, 3, stride, groups=cin), conv_bn_relu(cin, cout, 1))


class EdgeNet(nn.Module):
    # (output channels, blocks) per stage; stage i runs at stride 2**(i+1).
    STAGES = ((16, 1), (32, 2), (48, 2), (96, 3), (128, 2))

    def __init__(self):
        super().__init__()
        self.stem = conv_bn_relu(3, 16, 3, stride=2)
        self.stages = nn.ModuleList()
        self.sides = nn.ModuleList()
        cin = 16
        for i, (cout, blocks) in enumerate(self.STAGES):
            layers = [SeparableBlock(cin, cout, stride=1 if i == 0 else 2)]
            layers += [SeparableBlock(cout, cout) for _ in range(blocks - 1)]
            self.stages.append(nn.Sequential(*layers))
            self.sides.append(nn.Conv2d(cout, 2, 1))
            cin = cout
        self.fuse = nn.Conv2d(2 * len(self.STAGES), 2, 1)

    def side_logits(self, x):
        """Per-stage logits at each stage's own resolution (channel 0 edge, 1 region)."""
        x = self.stem(x.permute(0, 3, 1, 2))
        sides = []
        for stage, side in zip(self.stages, self.sides):
            x = stage(x)
            sides.append(side(x))
        return sides

    def fused_logits(self, sides):
        """Fused logits at half the input size."""
        ups = [sides[0]] + [F.interpolate(s, scale_factor=2 ** i, mode="bilinear", align_corners=False)
                            for i, s in enumerate(sides) if i > 0]
        return self.fuse(torch.cat(ups, 1))

    def forward(self, x):
        fused = F.interpolate(torch.sigmoid(self.fused_logits(self.side_logits(x))), scale_factor=2,
                              mode="bilinear", align_corners=False)
        return fused[:, 0:1], fused[:, 1:2]

    def training_logits(self, x):
        """Side logits at their own resolutions and the fused logits at the input size."""
        sides = self.side_logits(x)
        fused = F.interpolate(self.fused_logits(sides), scale_factor=2, mode="bilinear", align_corners=False)
        return sides, fused
