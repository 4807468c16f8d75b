// The library's own guidance lists (onboarding pages, scan tips, no-result tips), built from text keys.
#pragma once

#include <initializer_list>

#include "ui/public/VelunoraListItem.h"

// The keys of one of the library's own entries.
struct ListItemKeys {
  const char* titleKey;
  const char* messageKey;
  const char* image;
};

// A list of the library's own entries with their texts localized now. The items live for the process
// and belong to no configuration, so every holder of the list may share them.
VelunoraListItems sharedListItems(std::initializer_list<ListItemKeys> entries);
