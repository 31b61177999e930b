// Opening the maker's web address with the desktop's default handler.
#pragma once

#include <QString>

namespace ModOpenFile {

// Hands the address to the desktop (QDesktopServices, so QDesktopServices::setUrlHandler can
// take the call instead). Anything but an http or https address is dropped; the desktop's
// answer is not looked at.
void OpenURL(const QString& target);

}  // namespace ModOpenFile
