// Quarter turns, half turn, flips and rotation by a free angle of the
// current image, as a new version in the document's image history.
#pragma once

#include <wx/cmdproc.h>

class ImageDocument;

class RotateFlipCommand : public wxCommand
{
public:
    /// op is one of lumenade::RotateFlipOp (0-5); angle, in radians, is used
    /// by code 5 only, positive turning the picture counter-clockwise.
    RotateFlipCommand(ImageDocument* document, int op, double angle);

    /// Adds the turned image; false when there is no current image, the
    /// document is busy with a tool, or the code is unknown (which is shown).
    bool Do() override;
    /// The image history is the undo: nothing to do here.
    bool Undo() override { return false; }

private:
    int m_op;
    ImageDocument* m_document;
    double m_angle;
};
