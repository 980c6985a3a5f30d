/*
 * Direction texts map to codes and back: SB 1, NB 2, WB 3, EB 4. Any other text gives 0, and any
 * other code gives an empty text.
 */
#include "fieldlogs/PointGridLayout.h"

#include <cmath>

namespace PointGridLayout {

std::int16_t DirToCode(const QString& text) {
    if (text == QLatin1String("SB")) return 1;
    if (text == QLatin1String("NB")) return 2;
    if (text == QLatin1String("WB")) return 3;
    if (text == QLatin1String("EB")) return 4;
    return 0;
}

QString CodeToDir(std::int16_t code) {
    switch (code) {
    case 1: return QStringLiteral("SB");
    case 2: return QStringLiteral("NB");
    case 3: return QStringLiteral("WB");
    case 4: return QStringLiteral("EB");
    default: return {};
    }
}

bool ParseDelayNumber(const QString& text, std::int16_t& out) {
    if (text.isEmpty()) {
        out = -1;
        return true;
    }
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    // The number is rounded to the nearest whole number ("3.6" gives 4). A failure leaves `out`
    // untouched.
    const double r = std::nearbyint(v);
    if (r < -32768 || r > 32767) return false;
    out = static_cast<std::int16_t>(r);
    return true;
}

}  // namespace PointGridLayout
