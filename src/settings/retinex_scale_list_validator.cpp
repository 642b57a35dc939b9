// The scale list's validator.
#include "settings/retinex_scale_list_validator.h"

#include "settings/retinex_scale_list_window.h"
#include "settings/retinex_scale_window.h"

RetinexScaleListValidator::RetinexScaleListValidator(RetinexScaleParamList* scaleList)
    : m_scaleList(scaleList)
{
}

RetinexScaleListValidator::RetinexScaleListValidator(const RetinexScaleListValidator& other)
    : wxValidator(other), m_scaleList(other.m_scaleList)
{
}

RetinexScaleListWindow* RetinexScaleListValidator::GetListWindow() const
{
    // Null when the validator sits on any other kind of window, which makes both transfers return
    // false.
    return dynamic_cast<RetinexScaleListWindow*>(GetWindow());
}

bool RetinexScaleListValidator::Validate(wxWindow* /*parent*/)
{
    // Always true: rows with any values, and an empty list, never refuse OK.
    return true;
}

bool RetinexScaleListValidator::TransferToWindow()
{
    RetinexScaleListWindow* window = GetListWindow();
    if (!window || !m_scaleList)
        return false;
    // SetScales discards every row and starts again from the first scale.
    window->SetScales(*m_scaleList);
    return true;
}

bool RetinexScaleListValidator::TransferFromWindow()
{
    RetinexScaleListWindow* window = GetListWindow();
    if (!window || !m_scaleList)
        return false;
    // Cleared and refilled in display order: the scales above the made rows, the rows themselves,
    // then those still waiting. Each row reads its fields first, so text typed last still counts.
    m_scaleList->clear();
    for (const RetinexScaleParam& scale : window->GetScalesBefore())
        m_scaleList->push_back(scale);
    for (RetinexScaleWindow* row : window->GetRows()) {
        row->TransferDataFromWindow();
        m_scaleList->push_back(row->GetScale());
    }
    // The scales whose rows were not made yet, as they came.
    for (const RetinexScaleParam& scale : window->GetPendingScales())
        m_scaleList->push_back(scale);
    return true;
}
