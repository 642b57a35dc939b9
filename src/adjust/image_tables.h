// Lookup tables and pixel copies between a source image and the working
// image of an adjustment dialog, written in place into the working image's
// pixel buffer (which the document's history image shares).
#pragma once

#include <vector>

#include "adjust/rgb_tables.h"

class ImageCanvas;
class ImageDocument;
class wxImage;

/// Writes the source's pixels through the tables into the target. Nothing
/// happens, and false comes back, unless both images are valid and of the
/// same size.
bool ApplyTablesToImage(const wxImage* source, wxImage* target, const RgbTables& tables);

/// The live preview of an adjustment dialog: the source through lookup
/// tables into the working image that the document's views show. Where the
/// views show the working image, a step writes only the pixels they show,
/// and every later redraw of such a view (at another zoom, size or scroll
/// position) first writes the pixels it is about to show with the tables of
/// the last step, so the views never show a mixture of steps. Pixels no
/// view has shown keep what an earlier step wrote: Finish gives the whole
/// picture the last tables. The preview lives no longer than the working
/// image; neither image nor the document is owned.
class TablesPreview
{
public:
    /// document may be null: every step then writes the whole target.
    TablesPreview(ImageDocument* document, const wxImage* source, wxImage* target);
    ~TablesPreview();
    TablesPreview(const TablesPreview&) = delete;
    TablesPreview& operator=(const TablesPreview&) = delete;

    /// One step: the tables into the pixels on view, or into the whole
    /// target when the document is null or one of its views shows some other
    /// picture. False, and nothing written, unless both images are valid and
    /// of the same size, or once stopped.
    bool Show(const RgbTables& tables);
    /// The tables into the whole target (on OK), on the same terms.
    bool Finish(const RgbTables& tables);
    /// The source's pixels into the whole target, on the same terms.
    bool ShowSource();
    /// Nothing is written from now on, by a step or by a redraw: the end of
    /// the dialog, whose working image its owner may release.
    void Stop();

private:
    struct Follower;

    /// The redraws no longer write anything.
    void StopFollowing();
    void OnRedraw(const ImageCanvas* canvas, const std::vector<int>& columns,
                  const std::vector<int>& rows);

    ImageDocument* m_document;
    const wxImage* m_source;
    wxImage* m_target;
    RgbTables m_tables;
    std::vector<Follower> m_followers;
    bool m_stopped = false;
};
