# Read by CTest after the discovered tests are known: the tests that select
# the locale with a decimal comma, which setup.CommaDecimalLocale builds once.
set_tests_properties(
  "ToolDirs.NumbersIgnoreTheUserLocale"
  "RetinexSwitches.NumbersIgnoreTheUserLocale"
  "RetinexFileParsers.NumbersUseAPointWhateverTheUserLocale"
  "RetinexFileTest.WrittenNumbersUseAPointWhateverTheUserLocale"
  "gui.ValidatorTest.ShowsTheValueWithThreeDecimalsInTheCLocale"
  "gui.ValidatorTest.ParsesInTheCLocale"
  PROPERTIES FIXTURES_REQUIRED comma_locale)
