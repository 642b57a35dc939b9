// The program's own command identifiers: menu items, toolbar tools, the zoom
// combo box and the controls of the progress dialog. Each value is fixed;
// standard commands (open, save, print, exit, help...) use the toolkit's
// stock ids (wxID_OPEN, wxID_SAVE, wxID_PREVIEW, wxID_HELP_CONTENTS...).
#pragma once

#include <wx/defs.h>

enum LumenadeCommandId : int
{
    ID_ABOUT = 100,
    ID_CLOSE_ALL = 102,
    ID_BATCH_PROCESSING = 103,

    // View menu
    ID_AUTOZOOM = 104,
    ID_ZOOM_25 = 105,
    ID_ZOOM_33 = 106,
    ID_ZOOM_50 = 107,
    ID_ZOOM_67 = 108,
    ID_ZOOM_75 = 109,
    ID_ZOOM_100 = 110,
    ID_ZOOM_200 = 111,
    ID_ZOOM_400 = 112,
    ID_ZOOM_800 = 113,

    // Image menu and selection
    ID_ROTATE_FLIP = 114,
    ID_CROP = 115,
    ID_RESIZE = 116,
    ID_SELECTION_TOOL = 117,
    ID_VIEW_STATISTICS = 118,

    // Edit menu
    ID_CUT = 119,
    ID_COPY = 120,
    ID_PASTE = 121,
    ID_PASTE_AS_NEW_DOCUMENT = 122,

    // Tools menu and tools
    ID_RETINEX = 123,
    ID_RETINEX_SCENIC = 124,
    ID_RETINEX_PORTRAIT = 125,
    ID_SERVO = 126,  ///< handled by the view; no menu item or tool sends it
    ID_AUTOLEVELS = 127,
    ID_BLUR = 128,
    ID_CURVES = 129,
    ID_DESPECKLE = 130,
    ID_DETECT_EDGES = 131,  ///< only the holder of the "Detect Edges" submenu
    ID_EDGES_LATERAL_INHIBITION = 132,
    ID_EDGES_SOBEL = 133,
    ID_GAMMA = 134,
    ID_GRAYSCALE = 135,
    ID_HISTOGRAM_EQUALIZATION = 136,
    ID_LEVELS = 137,
    ID_NEGATIVE = 138,
    ID_SHARPEN = 139,
    ID_VARIATIONS = 140,

    // Page menu: stepping through a document's image history
    ID_REMOVE_CURRENT_IMAGE = 141,
    ID_REMOVE_OTHER_IMAGES = 142,
    ID_PAGE_FIRST = 143,
    ID_PAGE_PREVIOUS = 144,
    ID_PAGE_NEXT = 145,
    ID_PAGE_LAST = 146,
    ID_UNDO = ID_PAGE_PREVIOUS,  ///< "&Undo" is the same command as "&Previous"
    ID_REDO = ID_PAGE_NEXT,      ///< "&Redo" is the same command as "&Next"

    // Settings menu
    ID_PROGRAM_SETTINGS = 147,
    ID_RETINEX_SETTINGS = 148,

    ID_ZOOM_COMBO = 149,

    // Progress dialog of a tool run
    ID_PROGRESS_DETAILS = 150,
    ID_PROGRESS_PROCESS = 151,
    // Batch window
    ID_BATCH_CLOSE = 152,
    ID_BATCH_TOOL_CHOICE = 153,
    ID_BATCH_EXECUTE = 154,
    ID_BATCH_SOURCE_DIR = 155,
    ID_BATCH_OTHER_DIR = 156,
    ID_BATCH_BROWSE_DIR = 157,
    ID_BATCH_ADD_FILES = 158,
    ID_BATCH_REMOVE_FILES = 159,
    ID_BATCH_RETINEX_SETTINGS = 160,  ///< the button of the Retinex settings page
    ID_BATCH_INPUT_LIST = 161,
    ID_BATCH_OUTPUT_LIST = 162,
    ID_BATCH_SHOW_PROGRESS = 163,
};

static_assert(ID_ZOOM_800 - ID_ZOOM_25 == 8, "the zoom ids are one range");
static_assert(ID_ZOOM_COMBO == 149, "menu and toolbar ids end at 149");
static_assert(static_cast<int>(ID_PROGRESS_PROCESS) < static_cast<int>(wxID_LOWEST), "own ids stay clear of the stock ids");
