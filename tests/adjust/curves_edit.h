// Shapes the curves of a curves dialog as a drag in its control would, and
// reports the change to the dialog as the control does.
#pragma once

#include <vector>

#include <wx/gdicmn.h>

#include "adjust/curves_dialog.h"
#include "controls/wx_curves_ctrl.h"

namespace lumenade_test {

/// Gives channel (0 Value, 1 Red, 2 Green, 3 Blue) the points, sorted by x,
/// then sends the control's change event to the dialog.
inline void SetCurve(CurvesDialog* dialog, int channel, const std::vector<wxPoint>& points)
{
    wxCurvesCtrl* curves = dialog->GetCurvesCtrl();
    CurvesChannelArray channels = curves->GetChannels();
    channels[static_cast<size_t>(channel)].points.clear();
    for (const wxPoint& point : points)
        channels[static_cast<size_t>(channel)].points.push_back(std::make_unique<wxPoint>(point));
    curves->SetChannels(channels);
    wxCurvesEvent event(wxEVT_CURVES_CHANGED, curves->GetId());
    event.SetEventObject(curves);
    dialog->GetEventHandler()->ProcessEvent(event);
}

}  // namespace lumenade_test
