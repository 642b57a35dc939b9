// The program's small pictures, drawn in code.
#include "shell/toolbar_bitmaps.h"

#include <functional>
#include <map>
#include <memory>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/image.h>

namespace {

using Painter = std::function<void(wxGraphicsContext&)>;

// The shared palette. kOutline is the edge colour Fill uses by default, and passing an invalid
// colour such as wxNullColour to Fill draws no edge at all.
const wxColour kOutline(70, 70, 78);
const wxColour kPaper(255, 255, 255);
const wxColour kBlue(52, 101, 164);
const wxColour kLightBlue(114, 159, 207);
const wxColour kGreen(78, 154, 6);
const wxColour kYellow(237, 212, 0);
const wxColour kOrange(245, 121, 0);
const wxColour kRed(204, 0, 0);
const wxColour kBrown(143, 89, 2);

// Builds a closed outline. The first point starts the path, each further point adds a straight
// edge, and CloseSubpath adds the edge back to the first point, so a rectangle needs only its four
// corners.
wxGraphicsPath Polygon(wxGraphicsContext& gc, std::initializer_list<wxPoint2DDouble> points)
{
    wxGraphicsPath path = gc.CreatePath();
    bool first = true;
    for (const wxPoint2DDouble& p : points) {
        if (first)
            path.MoveToPoint(p);
        else
            path.AddLineToPoint(p);
        first = false;
    }
    path.CloseSubpath();
    return path;
}

// Leaves the brush and pen set on the context afterwards, so a later stroke that sets no pen of
// its own draws with them. The width is in grid units and scales with the picture.
void Fill(wxGraphicsContext& gc, const wxGraphicsPath& path, const wxColour& fill,
          const wxColour& line = kOutline, double width = 1.0)
{
    gc.SetBrush(wxBrush(fill));
    if (line.IsOk())
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(line).Width(width)));
    else
        gc.SetPen(*wxTRANSPARENT_PEN);
    gc.DrawPath(path);
}

// Draws a sheet whose top-right corner is cut off by fold, with a grey triangle filling the cut.
// For x=3.5 and w=9, the top edge runs to 9, then goes diagonally to (12.5, y+3.5), and the
// triangle is (9,y), (9,y+3.5), (12.5,y+3.5).
void Page(wxGraphicsContext& gc, double x, double y, double w, double h, const wxColour& fill = kPaper)
{
    const double fold = 3.5;
    Fill(gc, Polygon(gc, {{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}}), fill);
    wxGraphicsPath corner = Polygon(gc, {{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}});
    Fill(gc, corner, wxColour(220, 220, 220));
}

// Draws count horizontal grey lines, each step apart, starting at y. For example, y=9.5 with count
// 3 gives lines at 9.5, 11.5 and 13.5. The grey pen stays set afterwards.
void Lines(wxGraphicsContext& gc, double x, double y, double w, int count, double step = 2.0)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(150, 150, 160)).Width(1.0)));
    for (int i = 0; i < count; ++i)
        gc.StrokeLine(x, y + i * step, x + w, y + i * step);
}

// Draws an arrowhead spanning 3.5 to 12.5 vertically, with its tip at height 8. The base sits at
// x1 and the tip at x0 when left is true, and the other way round when it is false.
void Triangle(wxGraphicsContext& gc, bool left, double x0, double x1)
{
    wxGraphicsPath path = left ? Polygon(gc, {{x1, 3.5}, {x1, 12.5}, {x0, 8}})
                               : Polygon(gc, {{x0, 3.5}, {x0, 12.5}, {x1, 8}});
    Fill(gc, path, kLightBlue, kBlue);
}

// Draws a bar 2 units wide over the same 3.5 to 12.5 height as Triangle, so the first and last
// page pictures line up.
void Bar(wxGraphicsContext& gc, double x)
{
    Fill(gc, Polygon(gc, {{x, 3.5}, {x + 2, 3.5}, {x + 2, 12.5}, {x, 12.5}}), kLightBlue, kBlue);
}

// The table is built once, on the first call. Its keys are the names LoadToolbarBitmap accepts.
// Each painter draws in a 16 x 16 grid, and later fills cover earlier ones, so the drawing order
// sets what appears in front. Edges at .5 put 1-unit lines on pixel centres at size 16.
const std::map<wxString, Painter>& Painters()
{
    static const std::map<wxString, Painter> painters = {
        {"tb_new_bmp",
         [](wxGraphicsContext& gc) {
             // Draws a page with a plus sign beside it, built from two overlapping bars: a
             // horizontal bar from 11 to 15 and a vertical bar from 7.5 to 11.5.
             Page(gc, 3.5, 1.5, 9, 13);
             Fill(gc, Polygon(gc, {{11, 9}, {15, 9}, {15, 10}, {11, 10}}), kYellow, kOrange);
             Fill(gc, Polygon(gc, {{12.5, 7.5}, {13.5, 7.5}, {13.5, 11.5}, {12.5, 11.5}}), kYellow, kOrange);
         }},
        {"tb_open_bmp",
         [](wxGraphicsContext& gc) {
             // The folder's back is drawn first, so its lower part is hidden behind the slanted
             // front panel.
             Fill(gc, Polygon(gc, {{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {13.5, 5}, {13.5, 13.5}, {1.5, 13.5}}),
                  wxColour(196, 160, 0), kBrown);
             Fill(gc, Polygon(gc, {{4, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}}), kYellow, kBrown);
         }},
        {"tb_batch_bmp",
         [](wxGraphicsContext& gc) {
             // Draws three staggered pages, the frontmost one tinted, with lines on the front page
             // only.
             Page(gc, 1.5, 1.5, 8, 10);
             Page(gc, 4.0, 3.5, 8, 10);
             Page(gc, 6.5, 5.5, 8, 10, wxColour(233, 243, 255));
             Lines(gc, 8.0, 9.5, 4.5, 3);
         }},
        {"tb_save_bmp",
         [](wxGraphicsContext& gc) {
             wxGraphicsPath body = gc.CreatePath();
             body.AddRoundedRectangle(1.5, 1.5, 13, 13, 1.5);
             // Draws the disk body, then the label, then the shutter, and finally a dark slot with
             // no outline, because its edge colour is wxNullColour.
             Fill(gc, body, kBlue, wxColour(32, 74, 135));
             Fill(gc, Polygon(gc, {{4, 1.5}, {12, 1.5}, {12, 7}, {4, 7}}), kPaper, wxColour(32, 74, 135));
             Fill(gc, Polygon(gc, {{4.5, 10}, {11.5, 10}, {11.5, 14.5}, {4.5, 14.5}}), wxColour(186, 189, 182),
                  wxColour(32, 74, 135));
             Fill(gc, Polygon(gc, {{9, 11}, {10.5, 11}, {10.5, 13.5}, {9, 13.5}}), kOutline, wxNullColour);
         }},
        {"tb_print_bmp",
         [](wxGraphicsContext& gc) {
             // The paper feeding in is drawn before the printer body, so the body covers its lower
             // edge. The output sheet is then drawn over the body.
             Fill(gc, Polygon(gc, {{4.5, 1.5}, {11.5, 1.5}, {11.5, 6}, {4.5, 6}}), kPaper);
             wxGraphicsPath body = gc.CreatePath();
             body.AddRoundedRectangle(1.5, 5.5, 13, 6.5, 1.5);
             Fill(gc, body, wxColour(186, 189, 182));
             Fill(gc, Polygon(gc, {{4.5, 9.5}, {11.5, 9.5}, {11.5, 14.5}, {4.5, 14.5}}), kPaper);
             Lines(gc, 6, 11.5, 4, 2);
             gc.SetBrush(wxBrush(kGreen));
             gc.SetPen(*wxTRANSPARENT_PEN);
             // DrawEllipse takes a bounding box, so this is a light with its centre at (12.3,
             // 7.8).
             gc.DrawEllipse(11.5, 7, 1.6, 1.6);
         }},
        {"tb_cut_bmp",
         [](wxGraphicsContext& gc) {
             gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kOutline).Width(1.4)));
             gc.StrokeLine(5, 1.5, 10.5, 10);
             gc.StrokeLine(11, 1.5, 5.5, 10);
             // With a transparent brush, the two handle rings are drawn as outlines only.
             gc.SetBrush(*wxTRANSPARENT_BRUSH);
             gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kRed).Width(1.5)));
             gc.DrawEllipse(1.5, 9.5, 4.5, 4.5);
             gc.DrawEllipse(10, 9.5, 4.5, 4.5);
         }},
        {"tb_copy_bmp",
         [](wxGraphicsContext& gc) {
             Page(gc, 1.5, 1.5, 8, 10);
             Lines(gc, 3, 5, 5, 3);
             Page(gc, 6.5, 4.5, 8, 10, wxColour(233, 243, 255));
             Lines(gc, 8, 8, 5, 3);
         }},
        {"tb_paste_bmp",
         [](wxGraphicsContext& gc) {
             wxGraphicsPath board = gc.CreatePath();
             board.AddRoundedRectangle(2.5, 2.5, 10, 12, 1);
             Fill(gc, board, wxColour(193, 125, 17), kBrown);
             Fill(gc, Polygon(gc, {{5.5, 1.5}, {9.5, 1.5}, {9.5, 4}, {5.5, 4}}), wxColour(186, 189, 182));
             Page(gc, 6.5, 6.5, 8, 8.5);
             Lines(gc, 8, 10, 4.5, 2);
         }},
        {"tb_page_first_bmp", [](wxGraphicsContext& gc) { Bar(gc, 2.5); Triangle(gc, true, 5, 13); }},
        {"tb_page_prev_bmp", [](wxGraphicsContext& gc) { Triangle(gc, true, 3.5, 12); }},
        {"tb_page_next_bmp", [](wxGraphicsContext& gc) { Triangle(gc, false, 4, 12.5); }},
        {"tb_page_last_bmp", [](wxGraphicsContext& gc) { Triangle(gc, false, 3, 11); Bar(gc, 11.5); }},
        {"tb_retinex_np_bmp",
         [](wxGraphicsContext& gc) {
             wxGraphicsPath sky = gc.CreatePath();
             sky.AddRectangle(1.5, 2.5, 13, 11);
             // The gradient runs top to bottom, from light blue at y 2 to pale blue at y 13.
             gc.SetBrush(gc.CreateLinearGradientBrush(0, 2, 0, 13, kLightBlue, wxColour(220, 235, 250)));
             gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kOutline).Width(1.0)));
             gc.DrawPath(sky);
             gc.SetBrush(wxBrush(kYellow));
             gc.SetPen(wxPen(kOrange));
             gc.DrawEllipse(9.5, 4, 3.5, 3.5);
             Fill(gc, Polygon(gc, {{2, 13}, {6, 7}, {9, 10.5}, {11, 8.5}, {14, 13}}), kGreen, wxColour(58, 110, 4));
         }},
        {"tb_retinex_p_bmp",
         [](wxGraphicsContext& gc) {
             wxGraphicsPath back = gc.CreatePath();
             back.AddRectangle(1.5, 1.5, 13, 13);
             Fill(gc, back, wxColour(252, 233, 200), kOutline);
             gc.SetBrush(wxBrush(kBrown));
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.DrawEllipse(5.5, 3, 5, 5.5);
             wxGraphicsPath shoulders = gc.CreatePath();
             shoulders.MoveToPoint(3, 14);
             // Both control points lie at height 9.5, so the curve makes a hump from (3,14) to
             // (13,14). CloseSubpath then closes it along the bottom.
             shoulders.AddCurveToPoint(3, 9.5, 13, 9.5, 13, 14);
             shoulders.CloseSubpath();
             gc.SetBrush(wxBrush(kBlue));
             gc.DrawPath(shoulders);
         }},
        {"tb_sharpen_bmp",
         [](wxGraphicsContext& gc) {
             Fill(gc, Polygon(gc, {{8, 1}, {11, 14.5}, {5, 14.5}}), kLightBlue, kBlue);
             gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kPaper).Width(1.0)));
             gc.StrokeLine(8, 4, 8, 13.5);
         }},
        {"tb_autolevels_bmp",
         [](wxGraphicsContext& gc) {
             const double heights[] = {3, 6, 9, 12};
             const wxColour colours[] = {kRed, kOrange, kGreen, kBlue};
             for (int i = 0; i < 4; ++i) {
                 // Bars start at x 1.5, 5, 8.5 and 12. Each is 2.5 wide and stands on the 14.5
                 // baseline with heights 3, 6, 9 and 12.
                 double x = 1.5 + i * 3.5;
                 Fill(gc, Polygon(gc, {{x, 14.5 - heights[i]}, {x + 2.5, 14.5 - heights[i]}, {x + 2.5, 14.5}, {x, 14.5}}),
                      colours[i], kOutline);
             }
         }},
        {"tb_crop_bmp",
         [](wxGraphicsContext& gc) {
             // Two L-shaped strokes, 2 units wide, cross each other to form the crop corners.
             gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kOutline).Width(2.0)));
             wxGraphicsPath a = gc.CreatePath();
             a.MoveToPoint(4, 1);
             a.AddLineToPoint(4, 12);
             a.AddLineToPoint(15, 12);
             gc.StrokePath(a);
             wxGraphicsPath b = gc.CreatePath();
             b.MoveToPoint(1, 4);
             b.AddLineToPoint(12, 4);
             b.AddLineToPoint(12, 15);
             gc.StrokePath(b);
         }},
        {"tb_selection_bmp",
         [](wxGraphicsContext& gc) {
             wxGraphicsPenInfo dash(kOutline);
             wxDash dashes[] = {2, 2};
             // The dash pattern is 2 units on and 2 off. The fill's alpha of 70 lets the
             // background show through.
             dash.Width(1.0).Style(wxPENSTYLE_USER_DASH).Dashes(2, dashes);
             gc.SetPen(gc.CreatePen(dash));
             gc.SetBrush(wxBrush(wxColour(114, 159, 207, 70)));
             gc.DrawRectangle(2.5, 3.5, 11, 9);
         }},
        {"tb_help_bmp",
         [](wxGraphicsContext& gc) {
             gc.SetBrush(wxBrush(kBlue));
             gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(32, 74, 135)).Width(1.0)));
             gc.DrawEllipse(1, 1, 14, 14);
             wxFont font(wxFontInfo(9).Bold().Family(wxFONTFAMILY_SWISS));
             gc.SetFont(font, kPaper);
             double w = 0, h = 0;
             gc.GetTextExtent("?", &w, &h);
             // The question mark is centred on (8,8) using its measured size.
             gc.DrawText("?", 8 - w / 2, 8 - h / 2);
         }},
    };
    return painters;
}

// Paints at the given size into a transparent image; the painter works in a
// 16 x 16 grid, scaled to the size.
wxImage Render(const Painter& paint, int size)
{
    // Alpha is switched on and cleared, so every pixel not painted stays fully transparent.
    wxImage image(size, size);
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    std::fill(alpha, alpha + size * size, 0);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    // When no context can be made, the image is returned fully transparent.
    if (gc) {
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        // Maps the 16-unit grid onto the image; for example, size 32 gives a factor of 2.
        gc->Scale(size / 16.0, size / 16.0);
        paint(*gc);
    }
    gc.reset();  // the drawing reaches the image when the context ends
    return image;
}

}  // namespace

wxBitmap LoadToolbarBitmap(const wxString& name)
{
    // An unknown name gives wxNullBitmap, so callers must check IsOk.
    auto it = Painters().find(name);
    if (it == Painters().end())
        return wxNullBitmap;
    // Toolbar pictures are drawn at 16 pixels, one grid unit per pixel.
    return wxBitmap(Render(it->second, 16));
}

wxIcon LoadFrameIcon()
{
    // The frame icon reuses the landscape picture at 32 pixels, two pixels per grid unit.
    const Painter& scenic = Painters().at("tb_retinex_np_bmp");
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(Render(scenic, 32)));
    return icon;
}
