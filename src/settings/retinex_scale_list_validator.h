// Binds a Retinex scale list window to a list of scales: the transfer to the
// window makes one row per scale, the transfer from it rebuilds the list
// from the rows.
#pragma once

#include <wx/validate.h>

#include "tools/retinex_settings.h"

class RetinexScaleListWindow;

class RetinexScaleListValidator : public wxValidator
{
public:
    /// The list is not owned and must outlive the window.
    explicit RetinexScaleListValidator(RetinexScaleParamList* scaleList);
    RetinexScaleListValidator(const RetinexScaleListValidator& other);
    ~RetinexScaleListValidator() override = default;

    wxObject* Clone() const override { return new RetinexScaleListValidator(*this); }

    /// The window when it is a scale list window, else null.
    RetinexScaleListWindow* GetListWindow() const;

    /// Any number of rows and any values pass.
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    RetinexScaleParamList* m_scaleList;
};
