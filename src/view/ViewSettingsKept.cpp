// The view's settings kept across runs: the mask, the formula, the output type and the resolution,
// in the per-user settings file through its safe writer. What the file holds is checked as it is
// read: a value the menus cannot show is left at its default.
#include "platform/qt/UserSettings.h"
#include "view/CorvalaView.h"

#include <QStringList>

#include <cmath>
#include <iterator>

namespace {
constexpr const char* kMaskKey = "Mask";
constexpr const char* kFormulaKey = "Formula";
constexpr const char* kColourKey = "ColourOutput";
constexpr const char* kResolutionKey = "Resolution";
constexpr int kMaskSize = int(std::size(CViewSettings{}.m_fMask));
} // namespace

void CCorvalaView::RestoreKeptSettings()
{
    bool bOk = false;
    const int nFormula = ViewSettingValue(kFormulaKey, {}).toInt(&bOk);
    if (bOk && nFormula >= 0 && nFormula <= 2)
        m_settings.m_nFormula = nFormula;
    const QVariant colour = ViewSettingValue(kColourKey, {});
    if (colour.isValid())
        m_settings.m_bColourOutput = colour.toBool();
    const int nResolution = ViewSettingValue(kResolutionKey, {}).toInt(&bOk);
    if (bOk && (nResolution == 15 || nResolution == 4 || nResolution == 1))
        m_settings.m_nResolution = nResolution;
    const QStringList mask = ViewSettingValue(kMaskKey, {}).toStringList();
    if (mask.size() != kMaskSize)
        return;
    float fMask[kMaskSize] = {};
    for (int i = 0; i < kMaskSize; ++i) {
        fMask[i] = mask[i].toFloat(&bOk);
        if (!bOk || !std::isfinite(fMask[i]))
            return;
    }
    std::copy(std::begin(fMask), std::end(fMask), std::begin(m_settings.m_fMask));
}

void CCorvalaView::KeepSettings() const
{
    QStringList mask;
    // Nine significant digits give back the same float.
    for (float f : m_settings.m_fMask)
        mask << QString::number(double(f), 'g', 9);
    SaveViewSettingValue(kMaskKey, mask);
    SaveViewSettingValue(kFormulaKey, m_settings.m_nFormula);
    SaveViewSettingValue(kColourKey, m_settings.m_bColourOutput);
    SaveViewSettingValue(kResolutionKey, m_settings.m_nResolution);
}
