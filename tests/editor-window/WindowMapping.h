#pragma once

namespace tubolix::test
{
// Maps or unmaps an X window, as a window manager does when it minimises or restores a window or a
// host hides a plug-in's window. Answers whether the X server took the request.
bool setWindowMapped (unsigned long window, bool mapped);
} // namespace tubolix::test
