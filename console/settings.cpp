/*
 * Keeps list positions as decimal text in a QSettings store, opened anew for each call, and checks
 * them on reading rather than on writing.
 */
#include "settings.h"

#include <QSettings>

namespace settings {
namespace {

// The executable's name; the port map keeps its own group in the same store.
constexpr const char* kApplication = "tmx1808-console";

QString Path(const char* key) { return QStringLiteral("Config/") + QLatin1String(key); }

}  // namespace

std::optional<int> ReadPosition(const char* key, int lowest, int highest) {
  const QSettings store(QString::fromLatin1(kApplication), QString::fromLatin1(kApplication));
  const QVariant stored = store.value(Path(key));
  if (!stored.isValid()) return std::nullopt;
  bool ok = false;
  // Reading through text accepts a stored number or string alike, even with blanks around it.
  const int value = stored.toString().trimmed().toInt(&ok);
  if (!ok || value < lowest || value > highest) return std::nullopt;
  return value;
}

// Takes any number: a -1 is stored, and a later read with lowest 0 rejects it.
void WritePosition(const char* key, int position) {
  QSettings store(QString::fromLatin1(kApplication), QString::fromLatin1(kApplication));
  store.setValue(Path(key), QString::number(position));
}

}  // namespace settings
