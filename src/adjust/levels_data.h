// The levels of one channel: input black, middle (gamma) and white points
// and output black and white points; the channel's fields and sliders, kept
// in step with the numbers; its mapping table, histogram, Reset button and
// automatic black and white points. After each change it has the dialog
// refresh its preview. Not a window: the controls' events reach it through
// their proxy validators.
#pragma once

#include <cstdint>

#include <wx/event.h>

class InputSlider;
class LevelsDialog;
class OutputSlider;
class ColourSliderEvent;
class wxImage;
class wxTextCtrl;
class wxWindow;

#include "controls/colour_slider_ctrl.h"

/// The pixel count of each level of a channel of the image (1 red, 2 green,
/// 3 blue, otherwise the largest of the three components).
void ComputeChannelHistogram(const wxImage& image, int channel, int counts[256]);

class LevelsData : public wxEvtHandler
{
public:
    /// owner may be null (no preview is asked for then); source is read
    /// only, must outlive this object and may be null (an empty histogram).
    LevelsData(LevelsDialog* owner, const wxImage* source, int channel);
    ~LevelsData() override;

    /// Creates the black, middle and white fields and the input slider in
    /// parent and returns them in that order.
    void CreateInputControls(wxWindow* parent, wxWindow* controls[4]);
    /// Creates the black and white fields and the output slider.
    void CreateOutputControls(wxWindow* parent, wxWindow* controls[3]);

    ColourSliderMarkerArray MakeInputMarkers();
    ColourSliderMarkerArray MakeOutputMarkers();
    /// The input points' mapping with the full output range.
    void BuildInputTable(std::uint8_t table[256]) const;
    /// The output points' mapping of the full input range.
    void BuildOutputTable(std::uint8_t table[256]) const;
    /// The whole mapping of the channel.
    void BuildTable(std::uint8_t table[256]) const;

    /// Each setter limits its value and returns true when it took it unchanged.
    bool SetInputBlack(int value);
    bool SetInputWhite(int value);
    bool SetOutputBlack(int value);
    bool SetOutputWhite(int value);
    /// Stores the gamma and moves the middle marker; returns true.
    bool SetGamma(double gamma);
    /// Back to 0, 1.0, 255, 0, 255 (middle 128), without touching controls.
    void SetDefaults();

    /// Shows the numbers in the fields and repaints the sliders.
    void TransferToControls();
    /// Moves the black and white input points inward past about fraction of
    /// the pixels at each end (not for the Value channel).
    void Auto(double fraction);

    int GetInputBlack() const { return m_inBlack; }
    int GetInputMiddle() const { return m_inMiddle; }
    double GetGamma() const { return m_gamma; }
    int GetInputWhite() const { return m_inWhite; }
    int GetOutputBlack() const { return m_outBlack; }
    int GetOutputWhite() const { return m_outWhite; }
    int GetChannel() const { return m_channel; }
    const int* GetHistogram() const { return m_histogram; }
    wxTextCtrl* GetInputText(int index) const { return m_inputText[index]; }
    wxTextCtrl* GetOutputText(int index) const { return m_outputText[index]; }
    InputSlider* GetInputSlider() const { return m_inputSlider; }
    OutputSlider* GetOutputSlider() const { return m_outputSlider; }

    void OnReset(wxCommandEvent& event);
    void OnInputSliderChanging(ColourSliderEvent& event);
    void OnInputSliderChanged(ColourSliderEvent& event);
    void OnOutputSliderChanged(ColourSliderEvent& event);
    void OnInputTextEnter(wxCommandEvent& event);
    void OnInputTextKillFocus(wxFocusEvent& event);
    void OnOutputTextEnter(wxCommandEvent& event);
    void OnOutputTextKillFocus(wxFocusEvent& event);

    /// Field index of a control id, -1 when no field of the kind has it.
    int FindInputField(int id) const;
    int FindOutputField(int id) const;
    void UpdateFromInputText(int index);
    void UpdateFromOutputText(int index);

private:
    void UpdatePreview();
    void RefreshSliders();

    int m_inBlack = 0;
    int m_inMiddle = 127;
    double m_gamma = 1.0;
    int m_inWhite = 255;
    int m_outBlack = 0;
    int m_outWhite = 255;
    wxTextCtrl* m_inputText[3] = {};
    InputSlider* m_inputSlider = nullptr;
    OutputSlider* m_outputSlider = nullptr;
    wxTextCtrl* m_outputText[2] = {};
    LevelsDialog* m_dialog;
    int m_updateCount = 0;
    int m_channel;
    int m_histogram[256] = {};
    const wxImage* m_image;

    wxDECLARE_EVENT_TABLE();
};
