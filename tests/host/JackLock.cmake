# Read by CTest after the host tests were discovered: the tests that start a JACK server never run side by side.
set_tests_properties(
  Jalv.RunsEachPluginOnADummyJackServer
  Jalv.ShowsTheEditorOfEachPluginInItsWindow
  Jalv.PlaysASignalThroughEachPluginTakesAPresetAndFollowsItsKnob
  PROPERTIES RESOURCE_LOCK jack)
