# Read by CTest after the discovered tests are known: tests that must run
# with no other test beside them, because every test process shares one X
# display.

# Keys and pointer moves go through the X server: a window another test shows
# or raises meanwhile can take the keyboard focus or sit under the pointer.
set_tests_properties(
  "gui.DialogKeyboardTest.EnterPressesOkAndEscapeCancels"
  "gui.DialogKeyboardTest.StatisticsStartOnOkAndEscapeClosesThem"
  "gui.DialogKeyboardTest.TabFollowsTheLayoutAndStopsOnlyWhereTheFocusShows"
  "gui.LeavingBy/RealProgram.RunsAToolShowsThePreviewAndEndsCleanly/FileExit  # GetParam() = true"
  "gui.LeavingBy/RealProgram.RunsAToolShowsThePreviewAndEndsCleanly/CloseBox  # GetParam() = false"
  "gui.LeavingBy/WithAPictureOpen.TheProgramEndsWithoutAGtkComplaint/FileExit  # GetParam() = true"
  "gui.LeavingBy/WithAPictureOpen.TheProgramEndsWithoutAGtkComplaint/CloseBox  # GetParam() = false"
  "gui.MenuCommandsTest.NegativeSharpenCropRotateUndoAndRedo"
  "gui.RetinexDialogTest.OkIsTheDefaultItemAndEnterInAFieldPressesIt"
  PROPERTIES RUN_SERIAL TRUE)

# An opened list takes the pointer and keyboard of the whole display.
set_tests_properties(
  "gui.ImageViewTest.TheOpenedZoomListHighlightsOnlyTheZoomInForce"
  PROPERTIES RUN_SERIAL TRUE)

# The clipboard is the display's: a picture another test puts there between
# this test's copy and its paste would be read instead.
set_tests_properties(
  "gui.ImageViewTest.TheSelectionTextGoesWithTheSelection"
  "gui.ViewCommandsTest.EveryRuleWithAndWithoutASelectionAndWhileBusy"
  "gui.ViewCommandsTest.CutCopyAndCropNeedARectangleDrawnSinceTheToolWasTurnedOn"
  "gui.ViewCommandsTest.CropCutAndCopyWorkOnTheSelection"
  "gui.ViewCommandsTest.CommandsAreRefusedWhileAToolRunsOnTheDocument"
  "gui.DocManagerTest.SilentOpenFindsTheTypeFromContentsAndIsNeverANew"
  "gui.DocManagerTest.PasteAsNewWithoutTheClipboardTemplateDoesNothing"
  "gui.DocManagerTest.ClipboardDocumentTakesTheBitmapOrRefuses"
  "gui.StartedApp.PasteAsNewDocumentTakesTheClipboardBitmap"
  "gui.StartUpTest.ShowsTheMainFrameWithMenusToolbarAndStatusBar"
  "gui.StartUpTest.EveryMenuBarHasTheSameItemsInOrder"
  "gui.ImageCommandTest.CommandsThatChangeThePictureWaitWhileAToolRuns"
  "gui.ImageCommandTest.WithoutAnImageNothingHappens"
  "gui.ImageCommandTest.CopyPutsTheRectangleOnTheClipboardAndLeavesTheHistory"
  "gui.ImageCommandTest.CutWhitensTheRectangleInANewVersionAndCopiesIt"
  "gui.ImageCommandTest.PasteCopiesOnlyThePartThatFallsInsideTheImage"
  "gui.ImageCommandTest.PasteIgnoresThePastedMask"
  PROPERTIES RUN_SERIAL TRUE)
