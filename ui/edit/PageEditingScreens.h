// The start-up step that lets the edit screen open the cropping and arrangement screens.
#pragma once

void registerCroppingAndArrangementScreens();
