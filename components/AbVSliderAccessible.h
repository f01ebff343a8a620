#pragma once
// What assistive technology sees of the value slider: a Slider named by its
// accessibleName (else its first name line), with its value, bounds and
// arrow step, and its value text as shown ("10.0 pA").
class TAbVSlider;

// Installs the interface factory, once per process; every slider's
// constructor calls it, so the program and the tests need nothing else.
void InstallAbVSliderAccessible();
// Tells assistive technology that the slider's value changed.
void AbVSliderValueChanged(TAbVSlider& slider);
