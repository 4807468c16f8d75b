#!/usr/bin/python3
"""Writes the small ONNX models the edge-model adapter tests load.

pass_through.onnx: input 1 x 256 x 256 x 3 (RGB, channels last); output 0 is the red channel,
output 1 the green channel, so a test draws the maps it wants into the input image. The region
output's node comes first in the graph, so the outputs' order must come from the graph's outputs.
edges_only.onnx: output 0 only (the red channel).
channels_first.onnx: expects 1 x 3 x 256 x 256 and cannot run on the adapter's input.
small_output.onnx: runs, but its only output is a 16 x 16 map.
not_a_model.onnx: text, not a model (written by hand).

Run with Debian's python3-onnx: /usr/bin/python3 make_test_models.py
"""
import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

SIZE = 256


def channel_conv(name, source, channel, output):
    weights = np.zeros((1, 3, 1, 1), dtype=np.float32)
    weights[0, channel, 0, 0] = 1.0
    initializer = numpy_helper.from_array(weights, name + "_w")
    node = helper.make_node("Conv", [source, name + "_w"], [output], name=name, kernel_shape=[1, 1])
    return node, initializer


def save(graph, file_name):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)])
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, file_name)


def channels_last_input():
    return helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, SIZE, SIZE, 3])


def to_channels_first():
    return helper.make_node("Transpose", ["image"], ["nchw"], perm=[0, 3, 1, 2], name="to_nchw")


def map_output(name):
    return helper.make_tensor_value_info(name, TensorProto.FLOAT, [1, 1, SIZE, SIZE])


def pass_through():
    region, region_w = channel_conv("region_conv", "nchw", 1, "region")
    edges, edges_w = channel_conv("edges_conv", "nchw", 0, "edges")
    graph = helper.make_graph([to_channels_first(), region, edges], "pass_through", [channels_last_input()],
                              [map_output("edges"), map_output("region")], [region_w, edges_w])
    save(graph, "pass_through.onnx")


def edges_only():
    edges, edges_w = channel_conv("edges_conv", "nchw", 0, "edges")
    graph = helper.make_graph([to_channels_first(), edges], "edges_only", [channels_last_input()],
                              [map_output("edges")], [edges_w])
    save(graph, "edges_only.onnx")


def channels_first():
    edges, edges_w = channel_conv("edges_conv", "image", 0, "edges")
    graph = helper.make_graph([edges], "channels_first",
                              [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, SIZE, SIZE])],
                              [map_output("edges")], [edges_w])
    save(graph, "channels_first.onnx")


def small_output():
    weights = numpy_helper.from_array(np.full((1, 3, 16, 16), 1.0 / 768, dtype=np.float32), "pool_w")
    pool = helper.make_node("Conv", ["nchw", "pool_w"], ["small"], name="pool", kernel_shape=[16, 16],
                            strides=[16, 16])
    graph = helper.make_graph([to_channels_first(), pool], "small_output", [channels_last_input()],
                              [helper.make_tensor_value_info("small", TensorProto.FLOAT, [1, 1, 16, 16])],
                              [weights])
    save(graph, "small_output.onnx")


if __name__ == "__main__":
    pass_through()
    edges_only()
    channels_first()
    small_output()
