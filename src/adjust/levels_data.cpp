// The levels of one channel and the controls that edit them.
#include "adjust/levels_data.h"

#include <algorithm>
#include <climits>

#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "adjust/input_slider.h"
#include "adjust/levels_dialog.h"
#include "adjust/levels_math.h"
#include "adjust/output_slider.h"
#include "controls/qv_double_validator.h"
#include "controls/wx_null_validator.h"
#include "controls/wx_proxy_validator.h"

namespace {

// The event table sends button events with this id to OnReset.
constexpr int kResetButtonId = 197;
constexpr int kInputSliderId = 195;

/// Makes the control wide enough for the sample text in its font, keeping
/// its height. The toolkit adds the entry's own frame and padding, which on
/// some platforms take more than the sample's leading blanks.
void FitTextWidth(wxTextCtrl* text, const wxString& sample)
{
    // The height is read first and kept, so only the width follows the sample; the minimum size
    // keeps sizers from shrinking the entry below it.
    const int height = text->GetSize().GetHeight();
    const int width = text->GetSizeFromTextSize(text->GetTextExtent(sample).GetWidth()).GetWidth();
    text->SetSize(width, height);
    text->SetMinSize(wxSize(width, height));
}

/// The whole text as a base-10 integer, limited to the int range.
bool ParseInt(const wxString& text, int& value)
{
    long number = 0;
    // ToLong fails unless the whole text is a number, so "12a" or an empty entry leaves value
    // untouched and false comes back.
    if (!text.ToLong(&number, 10))
        return false;
    // Where long is wider than int, "9999999999" becomes INT_MAX here, and the setters then bring
    // it into 0..255.
    value = static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
    return true;
}

wxString FormatInt(int value)
{
    return wxString::Format("%d", value);
}

/// The pixels of an image; 0 for none or a bad one.
std::size_t PixelCount(const wxImage* image)
{
    return image && image->IsOk() ? static_cast<std::size_t>(image->GetWidth()) *
                                        static_cast<std::size_t>(image->GetHeight())
                                  : 0;
}

/// The index of the field with this id among n fields, -1 when none has it.
int FindField(wxTextCtrl* const fields[], int n, int id)
{
    for (int i = 0; i < n; ++i)
        if (fields[i] && fields[i]->GetId() == id)
            return i;
    return -1;
}

}  // namespace

wxBEGIN_EVENT_TABLE(LevelsData, wxEvtHandler)
    EVT_BUTTON(kResetButtonId, LevelsData::OnReset)
wxEND_EVENT_TABLE()

void ComputeChannelHistogram(const wxImage& image, int channel, int counts[256])
{
    // A bad image gives a null buffer and 0 pixels.
    CountChannelLevels(image.IsOk() ? image.GetData() : nullptr, PixelCount(&image), channel,
                       counts);
}

LevelsData::LevelsData(LevelsDialog* owner, const wxImage* source, int channel)
    : m_dialog(owner), m_channel(channel), m_image(source)
{
    if (source)
        ComputeChannelHistogram(*source, channel, m_histogram);
}

LevelsData::~LevelsData() = default;

void LevelsData::CreateInputControls(wxWindow* parent, wxWindow* controls[4])
{
    // Index order 0 black, 1 gamma, 2 white matches the marker indices the input slider reports;
    // the gamma entry has no int field, hence the null.
    int* const bound[3] = {&m_inBlack, nullptr, &m_inWhite};
    for (int i = 0; i < 3; ++i) {
        auto* text = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxTE_PROCESS_ENTER);
        if (i == 1) {
            text->SetValidator(
                wxProxyValidator<qvDoubleValidator>(this, qvDoubleValidator(&m_gamma)));
            FitTextWidth(text, "    10.00");
        } else {
            text->SetValidator(
                wxProxyValidator<wxGenericValidator>(this, wxGenericValidator(bound[i])));
            FitTextWidth(text, "    000");
        }
        m_inputText[i] = text;
        controls[i] = text;
    }
    m_inputSlider = new InputSlider(parent, kInputSliderId, this,
                                    wxProxyValidator<wxNullValidator>(this, wxNullValidator()));
    controls[3] = m_inputSlider;

    for (wxTextCtrl* text : m_inputText) {
        // Each entry is bound by its own id, so FindInputField can tell which field an event came
        // from.
        Bind(wxEVT_TEXT_ENTER, &LevelsData::OnInputTextEnter, this, text->GetId());
        Bind(wxEVT_KILL_FOCUS, &LevelsData::OnInputTextKillFocus, this, text->GetId());
    }
    // Changing lets the handler pin a dragged marker between the others before it moves; changed
    // then copies the result into the entries and the preview.
    Bind(wxEVT_COLOURSLIDER_CHANGED, &LevelsData::OnInputSliderChanged, this,
         m_inputSlider->GetId());
    Bind(wxEVT_COLOURSLIDER_CHANGING, &LevelsData::OnInputSliderChanging, this,
         m_inputSlider->GetId());
}

void LevelsData::CreateOutputControls(wxWindow* parent, wxWindow* controls[3])
{
    int* const bound[2] = {&m_outBlack, &m_outWhite};
    for (int i = 0; i < 2; ++i) {
        auto* text = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxTE_PROCESS_ENTER);
        text->SetValidator(
            wxProxyValidator<wxGenericValidator>(this, wxGenericValidator(bound[i])));
        FitTextWidth(text, "    000");
        m_outputText[i] = text;
        controls[i] = text;
    }
    m_outputSlider = new OutputSlider(parent, wxID_ANY, this,
                                      wxProxyValidator<wxNullValidator>(this, wxNullValidator()));
    controls[2] = m_outputSlider;

    for (wxTextCtrl* text : m_outputText) {
        Bind(wxEVT_TEXT_ENTER, &LevelsData::OnOutputTextEnter, this, text->GetId());
        Bind(wxEVT_KILL_FOCUS, &LevelsData::OnOutputTextKillFocus, this, text->GetId());
    }
    // No changing handler: the output markers move freely and may cross.
    Bind(wxEVT_COLOURSLIDER_CHANGED, &LevelsData::OnOutputSliderChanged, this,
         m_outputSlider->GetId());
}

ColourSliderMarkerArray LevelsData::MakeInputMarkers()
{
    // Marker index 0 is black, 1 middle and 2 white; the markers hold the addresses of these
    // fields.
    return {ColourSliderMarker{0, 255, &m_inBlack, *wxBLACK},
            ColourSliderMarker{0, 255, &m_inMiddle, wxColour(192, 192, 192)},
            ColourSliderMarker{0, 255, &m_inWhite, *wxWHITE}};
}

ColourSliderMarkerArray LevelsData::MakeOutputMarkers()
{
    return {ColourSliderMarker{0, 255, &m_outBlack, *wxBLACK},
            ColourSliderMarker{0, 255, &m_outWhite, *wxWHITE}};
}

void LevelsData::BuildInputTable(std::uint8_t table[256]) const
{
    // The input slider's ramp: input levels and gamma, with the output left at the full 0..255
    // range.
    BuildLevelsTable(table, std::clamp(m_inBlack, 0, 255), m_gamma, std::clamp(m_inWhite, 0, 255),
                     0, 255);
}

void LevelsData::BuildOutputTable(std::uint8_t table[256]) const
{
    // The output slider's ramp: identity input, with only output black and white applied.
    BuildLevelsTable(table, 0, 1.0, 255, std::clamp(m_outBlack, 0, 255),
                     std::clamp(m_outWhite, 0, 255));
}

void LevelsData::BuildTable(std::uint8_t table[256]) const
{
    // Input and output mapping in one table; the fields are passed as they stand, without the
    // clamping the slider tables apply.
    BuildLevelsTable(table, m_inBlack, m_gamma, m_inWhite, m_outBlack, m_outWhite);
}

bool LevelsData::SetInputBlack(int value)
{
    // Keeps 0 <= black <= white: with white 200, asking for 230 stores 200 and returns false,
    // telling the caller to rewrite the entry.
    m_inBlack = value < 0 ? 0 : std::min(value, m_inWhite);
    return m_inBlack == value;
}

bool LevelsData::SetInputWhite(int value)
{
    // Keeps black <= white <= 255: with black 40, asking for 10 stores 40 and returns false.
    m_inWhite = value < m_inBlack ? m_inBlack : std::min(value, 255);
    return m_inWhite == value;
}

bool LevelsData::SetOutputBlack(int value)
{
    // Output black and white are only clamped, not ordered against each other, so they may cross.
    m_outBlack = std::clamp(value, 0, 255);
    return m_outBlack == value;
}

bool LevelsData::SetOutputWhite(int value)
{
    m_outWhite = std::clamp(value, 0, 255);
    return m_outWhite == value;
}

bool LevelsData::SetGamma(double gamma)
{
    // The gamma is taken as given; the middle marker is recomputed so it sits where this gamma
    // puts it between black and white.
    m_gamma = gamma;
    m_inMiddle = MiddleFromGamma(m_inBlack, m_gamma, m_inWhite);
    return true;
}

void LevelsData::SetDefaults()
{
    m_inBlack = 0;
    m_gamma = 1.0;
    m_inWhite = 255;
    // The middle is derived rather than set, so it agrees with gamma 1.
    m_inMiddle = MiddleFromGamma(0, 1.0, 255);
    m_outBlack = 0;
    m_outWhite = 255;
}

void LevelsData::RefreshSliders()
{
    if (m_inputSlider)
        m_inputSlider->Refresh(true);
    if (m_outputSlider)
        m_outputSlider->Refresh(true);
}

void LevelsData::TransferToControls()
{
    for (wxTextCtrl* text : m_inputText)
        if (text && text->GetValidator())
            text->GetValidator()->TransferToWindow();
    for (wxTextCtrl* text : m_outputText)
        if (text && text->GetValidator())
            text->GetValidator()->TransferToWindow();
    RefreshSliders();
}

void LevelsData::Auto(double fraction)
{
    // The Value channel has no automatic levels and is left unchanged.
    if (m_channel == kLevelsChannelValue)
        return;
    int black = 0;
    int white = 255;
    // Black and white come from the channel's histogram and the image's pixel count, with fraction
    // passed on as is; gamma and output are reset.
    FindAutoLevels(m_histogram, PixelCount(m_image), fraction, black, white);
    // Only the fields change; refreshing the controls and the preview is left to the caller.
    m_inBlack = black;
    m_inWhite = white;
    m_gamma = 1.0;
    m_inMiddle = MiddleFromGamma(m_inBlack, m_gamma, m_inWhite);
    m_outBlack = 0;
    m_outWhite = 255;
}

void LevelsData::UpdatePreview()
{
    if (m_dialog)
        m_dialog->UpdatePreview();
}

void LevelsData::OnReset(wxCommandEvent&)
{
    // Fields first, then the entries and sliders that show them, then the preview that reads them.
    SetDefaults();
    TransferToControls();
    UpdatePreview();
}

void LevelsData::OnInputSliderChanging(ColourSliderEvent& event)
{
    const int black = m_inBlack;
    const int white = m_inWhite;
    // GetInt is the dragged marker's index; the limits use black and white as they were before
    // this drag step.
    switch (event.GetInt()) {
    case 0:
        // A black marker dragged past white is pinned at white; the middle moves with it, keeping
        // the gamma.
        if (event.GetValue() > white)
            event.SetValue(white);
        m_inMiddle = MiddleFromGamma(event.GetValue(), m_gamma, white);
        break;
    case 1:
        if (event.GetValue() < black)
            event.SetValue(black);
        if (event.GetValue() > white)
            event.SetValue(white);
        // Dragging the middle changes the gamma, after the marker is pinned between black and
        // white.
        m_gamma = GammaFromMiddle(black, event.GetValue(), white);
        break;
    case 2:
        if (event.GetValue() < black)
            event.SetValue(black);
        // White may not pass below black; the middle follows, keeping the gamma.
        m_inMiddle = MiddleFromGamma(black, m_gamma, event.GetValue());
        break;
    default:
        m_inMiddle = MiddleFromGamma(black, m_gamma, white);
        break;
    }
    // Skip lets the event go on to other handlers after the value has been adjusted.
    event.Skip();
}

void LevelsData::OnInputSliderChanged(ColourSliderEvent& event)
{
    const int index = event.GetInt();
    if (index < 0 || index > 2)
        return;
    // While the count is above zero, UpdateFromInputText leaves the preview alone, so the one
    // UpdatePreview below is the only one for this change.
    ++m_updateCount;
    if (m_inputText[1])
        m_inputText[1]->ChangeValue(wxString::FromCDouble(m_gamma, 2));
    if (index != 1 && m_inputText[index])
        m_inputText[index]->ChangeValue(FormatInt(event.GetValue()));
    --m_updateCount;
    UpdatePreview();
}

void LevelsData::OnOutputSliderChanged(ColourSliderEvent& event)
{
    const int index = event.GetInt();
    if (index < 0 || index > 1)
        return;
    if (m_outputText[index])
        m_outputText[index]->ChangeValue(FormatInt(event.GetValue()));
    UpdatePreview();
}

int LevelsData::FindInputField(int id) const
{
    return FindField(m_inputText, 3, id);
}

int LevelsData::FindOutputField(int id) const
{
    return FindField(m_outputText, 2, id);
}

void LevelsData::OnInputTextEnter(wxCommandEvent& event)
{
    // An event from an entry this object did not create is skipped on.
    const int index = FindInputField(event.GetId());
    if (index < 0) {
        event.Skip();
        return;
    }
    UpdateFromInputText(index);
}

void LevelsData::OnInputTextKillFocus(wxFocusEvent& event)
{
    // Skipped first so the toolkit's own focus handling runs whether or not the text is taken.
    event.Skip();
    const int index = FindInputField(event.GetId());
    if (index >= 0)
        UpdateFromInputText(index);
}

void LevelsData::OnOutputTextEnter(wxCommandEvent& event)
{
    const int index = FindOutputField(event.GetId());
    if (index < 0) {
        event.Skip();
        return;
    }
    UpdateFromOutputText(index);
}

void LevelsData::OnOutputTextKillFocus(wxFocusEvent& event)
{
    event.Skip();
    const int index = FindOutputField(event.GetId());
    if (index >= 0)
        UpdateFromOutputText(index);
}

void LevelsData::UpdateFromInputText(int index)
{
    wxTextCtrl* text = index >= 0 && index < 3 ? m_inputText[index] : nullptr;
    if (!text)
        return;
    if (index == 1) {
        double gamma = 0.0;
        // Text that does not parse leaves the gamma, and the entry's text, as they are.
        if (qvDoubleValidator::ParseDouble(text->GetValue(), gamma)) {
            SetGamma(gamma);
            if (m_inputSlider)
                m_inputSlider->Refresh(true);
        }
    } else {
        int value = 0;
        if (ParseInt(text->GetValue(), value)) {
            // Typing 230 for black while white is 200 stores 200 and writes 200 back into the
            // entry.
            const bool taken = index == 0 ? SetInputBlack(value) : SetInputWhite(value);
            if (!taken)
                text->ChangeValue(FormatInt(index == 0 ? m_inBlack : m_inWhite));
            // Black or white moved, so the middle marker is placed again for the unchanged gamma.
            m_inMiddle = MiddleFromGamma(m_inBlack, m_gamma, m_inWhite);
            if (m_inputSlider)
                m_inputSlider->Refresh(true);
        }
    }
    // The preview runs even when the text did not parse, except during a slider-driven update.
    if (m_updateCount < 1)
        UpdatePreview();
}

void LevelsData::UpdateFromOutputText(int index)
{
    wxTextCtrl* text = index >= 0 && index < 2 ? m_outputText[index] : nullptr;
    if (!text)
        return;
    int value = 0;
    if (ParseInt(text->GetValue(), value)) {
        // Output values are only clamped: typing 300 stores 255 and writes 255 back into the
        // entry.
        const bool taken = index == 0 ? SetOutputBlack(value) : SetOutputWhite(value);
        if (!taken)
            text->ChangeValue(FormatInt(index == 0 ? m_outBlack : m_outWhite));
        if (m_outputSlider)
            m_outputSlider->Refresh(true);
    }
    if (m_updateCount < 1)
        UpdatePreview();
}
