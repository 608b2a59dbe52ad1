#pragma once

#include "editor/WindowSizing.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tubolix
{
// Keeps the window at the aspect ratio of the page's content. The ratio is not fixed for the
// editor's lifetime: the page's content narrows and widens as it collapses and expands its side
// panels, and the editor rewrites the ratio each time.
class DynamicAspectConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    DynamicAspectConstrainer() { setFixedAspectRatio ((double) kPageExpandedWidth / (double) kPageContentHeight); }
};
} // namespace tubolix
