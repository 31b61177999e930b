#include "ModOpenFile.h"

#include <QDesktopServices>

namespace ModOpenFile {

QUrl WebAddress(const QString& target) {
  // Only web addresses: the link must never start a program or open a local file.
  const QUrl url = QUrl::fromUserInput(target.trimmed());
  if (!url.isValid() || url.host().isEmpty()) return {};
  const QString scheme = url.scheme().toLower();
  return scheme == u"http" || scheme == u"https" ? url : QUrl();
}

void OpenURL(const QString& target) {
  const QUrl url = WebAddress(target);
  if (url.isValid()) QDesktopServices::openUrl(url);
}

}  // namespace ModOpenFile
