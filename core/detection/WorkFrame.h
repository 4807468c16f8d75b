// The frame a detector tests its page candidates in. The detectors' sizes and centres are given for
// the portrait work image (312 x 416, centre (156, 208)); a landscape work image (416 x 312) is
// tested in its own frame, with size and centre transposed, so that a page anywhere in a landscape
// photo falls into the four quadrants around the landscape frame's own centre. Stateless.
#pragma once

#include <opencv2/core/types.hpp>

// A work image is landscape when it has more columns than rows.
inline bool IsLandscape(cv::Size workImage)
{
    return workImage.width > workImage.height;
}

// portraitSize (width < height) in the orientation of workImage.
inline cv::Size CandidateFrame(cv::Size portraitSize, cv::Size workImage)
{
    return IsLandscape(workImage) ? cv::Size(portraitSize.height, portraitSize.width) : portraitSize;
}

// portraitCentre in the orientation of workImage.
inline cv::Point CandidateCentre(cv::Point portraitCentre, cv::Size workImage)
{
    return IsLandscape(workImage) ? cv::Point(portraitCentre.y, portraitCentre.x) : portraitCentre;
}
