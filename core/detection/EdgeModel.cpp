/*
 * Turns a camera image into one 256 x 256 float map of the page-edge network. ComputeMap readies
 * the network on first use in PrepareInterpreter, which reads the ONNX file, selects the OpenCV
 * CPU backend, collects the output names and tries one run on a zero input. Success and a failed
 * trial run are both remembered, so neither is repeated. Each frame is then resized and converted
 * by PrepareModelInput into buffers the instance reuses, run by Invoke and copied out by
 * ReadOutput. A failing step is traced once per instance, and a test map set beforehand replaces
 * the network entirely.
 */
#include "core/detection/EdgeModel.h"

#include "core/foundation/Tracer.h"

#include <opencv2/imgproc.hpp>

#include <exception>

namespace
{
constexpr int kTraceLevelModelFailure = 10;
// Channels-last batch of one; Invoke views the 256 x 256 three-channel input as this 4-D
// single-channel blob.
const std::vector<int> kInputShape{1, CEdgeModel::kInputSize, CEdgeModel::kInputSize, 3};
} // namespace

cv::Mat PrepareModelInput(const cv::Mat& image)
{
    SModelInputBuffers buffers;
    PrepareModelInput(image, buffers);
    return buffers.input;
}

void PrepareModelInput(const cv::Mat& image, SModelInputBuffers& buffers)
{
    // The colour conversion would quietly take a grey image as well.
    CV_CheckDepthEQ(image.depth(), CV_8U, "camera image must have 8-bit samples");
    CV_Check(image.channels(), image.channels() == 3 || image.channels() == 4, "camera image must be BGR or BGRA");
    // The aspect ratio is not kept: a 640 x 480 frame is squeezed to 256 x 256.
    cv::resize(image, buffers.resized, cv::Size(CEdgeModel::kInputSize, CEdgeModel::kInputSize), 0, 0,
               cv::INTER_LINEAR);
    // A fourth channel is dropped with the swap to RGB.
    cv::cvtColor(buffers.resized, buffers.rgb, buffers.resized.channels() == 4 ? cv::COLOR_BGRA2RGB : cv::COLOR_BGR2RGB);
    buffers.rgb.convertTo(buffers.input, CV_32FC3, 1.0 / 255);
}

bool CEdgeModel::ComputeMap(const std::string& sModelPath, const cv::Mat& image, int nOutput, cv::Mat& map)
{
    if (!m_TestOutput.empty())
    {
        // With a test map the input is still prepared, so a bad image throws just as with a real
        // model.
        PrepareModelInput(image, m_InputBuffers);
        m_TestOutput.copyTo(map);
        return true;
    }
    // Each step runs only after the one before succeeded; the failing step is the one traced.
    enStep eStep = PrepareInterpreter(sModelPath);
    if (eStep == enStep::eOk)
    {
        PrepareModelInput(image, m_InputBuffers);
        eStep = Invoke(m_InputBuffers.input);
    }
    if (eStep == enStep::eOk)
        eStep = ReadOutput(nOutput, map);
    if (eStep == enStep::eOk)
        return true;
    TraceFirstFailure(eStep);
    return false;
}

void CEdgeModel::TEST_SetModelOutput(const cv::Mat& map)
{
    m_TestOutput = map.clone();
}

CEdgeModel::enStep CEdgeModel::PrepareInterpreter(const std::string& sModelPath)
{
    if (m_bAllocationFailed)
        return enStep::eAllocateFailed;
    if (m_bInterpreterReady)
        return enStep::eOk;
    // A file that fails to read leaves m_Model unset and is read again on the next call; a net
    // that is read but empty is kept and fails the check below each time.
    if (!m_Model)
    {
        if (sModelPath.empty())
            return enStep::eModelNull;
        try
        {
            m_Model = cv::dnn::readNetFromONNX(sModelPath);
        }
        catch (const std::exception&)
        {
            return enStep::eModelNull;
        }
    }
    if (m_Model->empty())
        return enStep::eInterpreterNull;
    try
    {
        m_Model->setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        m_Model->setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        m_OutputNames = m_Model->getUnconnectedOutLayersNames();
    }
    catch (const std::exception&)
    {
        return enStep::eInterpreterNull;
    }
    if (m_OutputNames.empty())
        return enStep::eInterpreterNull;
    // The dnn module sizes its buffers on the first run: one run on a blank input shows whether the
    // model takes our input tensor at all. A model that does not never will.
    if (Invoke(cv::Mat::zeros(kInputSize, kInputSize, CV_32FC3)) != enStep::eOk)
    {
        // Later calls return at once at the first check above, without touching the model again.
        m_bAllocationFailed = true;
        return enStep::eAllocateFailed;
    }
    m_bInterpreterReady = true;
    return enStep::eOk;
}

CEdgeModel::enStep CEdgeModel::Invoke(const cv::Mat& input)
{
    try
    {
        m_Model->setInput(input.reshape(1, kInputShape));
        m_Model->forward(m_Outputs, m_OutputNames);
    }
    catch (const std::exception&)
    {
        // Outputs of an earlier frame are dropped so they cannot be read for this one.
        m_Outputs.clear();
        return enStep::eInvokeFailed;
    }
    return enStep::eOk;
}

CEdgeModel::enStep CEdgeModel::ReadOutput(int nOutput, cv::Mat& map) const
{
    // A negative or too large index falls back to output 0: a one-output model asked for output 1
    // gives its only map; with no outputs at all index 0 is missing.
    const size_t nIndex = nOutput >= 0 && static_cast<size_t>(nOutput) < m_Outputs.size() ? nOutput : 0;
    if (nIndex >= m_Outputs.size())
        return enStep::eOutputMissing;
    const cv::Mat& output = m_Outputs[nIndex];
    constexpr size_t kMapValues = static_cast<size_t>(kInputSize) * kInputSize;
    // Any continuous float output with at least 65536 values is taken; values past the first 256 x
    // 256 are ignored.
    if (output.depth() != CV_32F || output.total() * output.channels() < kMapValues || !output.isContinuous())
        return enStep::eOutputMissing;
    // Row by row from the first value, whatever the layout of the output's dimensions.
    cv::Mat(kInputSize, kInputSize, CV_32F, const_cast<uchar*>(output.data)).copyTo(map);
    return enStep::eOk;
}

void CEdgeModel::TraceFirstFailure(enStep eStep)
{
    if (m_bErrorTraced)
        return;
    m_bErrorTraced = true;
    const char* sText = "";
    switch (eStep)
    {
    case enStep::eModelNull: sText = "DocumentDetector model null"; break;
    case enStep::eInterpreterNull: sText = "DocumentDetector interpreter create null"; break;
    case enStep::eAllocateFailed: sText = "DocumentDetector AllocateTensors failed"; break;
    case enStep::eInvokeFailed: sText = "DocumentDetector interpreter->Invoke() failed"; break;
    case enStep::eOutputMissing: sText = "DocumentDetector output_tensor nullptr"; break;
    case enStep::eOk: return;
    }
    // m_bErrorTraced is already set, so each instance writes at most one failure.
    Tracer().Write(kTraceLevelModelFailure, "%s", sText);
}
