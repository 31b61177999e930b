#include "ModOpenFile.h"

#include <QDesktopServices>
#include <QUrl>

namespace ModOpenFile {
namespace {

// The web address a link text stands for ("www.example.com" reads as http), or an invalid
// URL when the text is not an http or https address.
QUrl WebAddress(const QString& target) {
  // Only web addresses: the link must never start a program or open a local file.
  const QUrl url = QUrl::fromUserInput(target.trimmed());
  if (!url.isValid() || url.host().isEmpty()) return {};
  const QString scheme = url.scheme().toLower();
  return scheme == u"http" || scheme == u"https" ? url : QUrl();
}

}  // namespace

void OpenURL(const QString& target) {
  const QUrl url = WebAddress(target);
  if (url.isValid()) QDesktopServices::openUrl(url);
}

}  // namespace ModOpenFile
