# Read by CTest after the discovered tests are known. Tests that press keys or
# move the pointer through the X server run with no other test beside them:
# every test process shares one display, and a window another test shows or
# raises meanwhile can take the keyboard focus or sit under the pointer.
set_tests_properties(
  "gui.DialogKeyboardTest.EnterPressesOkAndEscapeCancels"
  "gui.DialogKeyboardTest.StatisticsStartOnOkAndEscapeClosesThem"
  "gui.DialogKeyboardTest.TabFollowsTheLayoutAndStopsOnlyWhereTheFocusShows"
  "gui.LeavingBy/RealProgram.RunsAToolShowsThePreviewAndEndsCleanly/FileExit  # GetParam() = true"
  "gui.LeavingBy/RealProgram.RunsAToolShowsThePreviewAndEndsCleanly/CloseBox  # GetParam() = false"
  "gui.MenuCommandsTest.NegativeSharpenCropRotateUndoAndRedo"
  PROPERTIES RUN_SERIAL TRUE)
