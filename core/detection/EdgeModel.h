// The page-edge model behind one detector, run through OpenCV's dnn module (ONNX) in the steps of an
// inference interpreter: load the model file, create the interpreter, allocate, fill the input,
// invoke, read an output. The model takes 1 x 256 x 256 x 3 floats (RGB, 0 to 1, channels last)
// and gives 256 x 256 float maps: output 0 the edge map and, in a model with two outputs, output 1
// the page-region map. Owned by one detector; not safe for concurrent calls.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <optional>
#include <string>

// The steps of the model input, kept by a model so that a frame reuses their buffers.
struct SModelInputBuffers
{
    cv::Mat resized;
    cv::Mat rgb;
    cv::Mat input;
};

class CEdgeModel
{
public:
    static constexpr int kInputSize = 256;

    // Produces the model's map for a camera image (8-bit, 3 or 4 channels, BGR(A), any size) into
    // map (256 x 256 CV_32F; its buffer is reused when it has that size): output nOutput, or
    // output 0 when the model has no output nOutput.
    // The model is loaded from sModelPath on the first call that needs it and then kept; a path that
    // fails to load is tried again on every call, a model that fails its allocation never runs.
    // A failure returns false and writes its text to the trace at level 10, the first failure of
    // this instance only. Throws cv::Exception for an empty image or one with another channel count,
    // as the other image operations of the core do.
    bool ComputeMap(const std::string& sModelPath, const cv::Mat& image, int nOutput, cv::Mat& map);

    // Every following ComputeMap uses a copy of map (256 x 256 CV_32F) as the model's outputs and
    // never touches the model file.
    void TEST_SetModelOutput(const cv::Mat& map);

private:
    enum class enStep : int
    {
        eOk = 0,
        eModelNull,
        eInterpreterNull,
        eAllocateFailed,
        eInvokeFailed,
        eOutputMissing
    };

    enStep PrepareInterpreter(const std::string& sModelPath);
    enStep Invoke(const cv::Mat& input);
    enStep ReadOutput(int nOutput, cv::Mat& map) const;
    void TraceFirstFailure(enStep eStep);

    std::optional<cv::dnn::Net> m_Model;
    bool m_bInterpreterReady = false;
    bool m_bAllocationFailed = false;
    std::vector<std::string> m_OutputNames;
    std::vector<cv::Mat> m_Outputs;
    SModelInputBuffers m_InputBuffers;
    bool m_bErrorTraced = false;
    cv::Mat m_TestOutput;
};

// The model input for a camera image: resized bilinearly to 256 x 256, BGR(A) turned into RGB,
// scaled to float 0 to 1. Throws cv::Exception for an empty image or a channel count not 3 or 4.
cv::Mat PrepareModelInput(const cv::Mat& image);
// The same into buffers.input, reusing the buffers of an earlier call.
void PrepareModelInput(const cv::Mat& image, SModelInputBuffers& buffers);
