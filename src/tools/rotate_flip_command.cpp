// Rotate and flip in memory. The current image is never touched: the result
// is a new image without mask or alpha, so white pixels stay white.
#include "tools/rotate_flip_command.h"

#include <memory>

#include <wx/msgdlg.h>

#include "docview/image_document.h"
#include "tools/image_geometry.h"

using namespace lumenade;

RotateFlipCommand::RotateFlipCommand(ImageDocument* document, int op, double angle)
    : wxCommand(false, wxEmptyString), m_op(op), m_document(document), m_angle(angle)
{
}

bool RotateFlipCommand::Do()
{
    // A busy count above zero means a tool is running on the document, so the command refuses and
    // leaves the image history as it is.
    if (!m_document || m_document->GetBusyCount() > 0)
        return false;
    const wxImage* current = m_document->GetCurrentImage();
    if (!current || !current->IsOk())
        return false;
    const int w = current->GetWidth(), h = current->GetHeight();

    PixelSize size;
    // Codes from ROTATE_LEFT through MIRROR take their size from RotateFlipSize. A free angle
    // takes the bounding size of the turned corners instead, so a 4 x 6 picture at 45 degrees
    // needs 6 x 6.
    if (m_op >= ROTATE_LEFT && m_op <= MIRROR)
        size = RotateFlipSize(m_op, w, h);
    else if (m_op == ROTATE_BY_ANGLE)
        size = RotatedBoundingSize(m_angle, w, h);
    else {
        // Any other code is shown to the user, and the command fails.
        wxMessageBox(wxString::Format("Command=%d", m_op), "Message", wxOK | wxCENTRE);
        return false;
    }
    if (size.width <= 0 || size.height <= 0)
        return false;

    // No alpha is made. The pixels are not cleared.
    auto result = std::make_unique<wxImage>(size.width, size.height, false);
    if (!result->IsOk())
        return false;
    if (m_op == ROTATE_BY_ANGLE)
        RotateByAngle(m_angle, current->GetData(), w, h, result->GetData(), Rgb{255, 255, 255});
    else
        RotateFlip(m_op, current->GetData(), w, h, result->GetData());
    // The pointer is released only here, after every check. On each earlier return the unique_ptr
    // frees the image.
    m_document->AddImage(result.release());
    return true;
}
