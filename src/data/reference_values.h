// SPDX-License-Identifier: GPL-3.0-or-later
// The 0 dB references of the quantities the instruments measure: the linear value that reads 0 dB.
#pragma once

#include <string>
#include <string_view>

namespace k470 {

inline constexpr double kReferenceSoundPressure = 2e-5;   // Pa: sound, infrasound and ultrasound levels
inline constexpr double kReferenceAcceleration = 1e-6;    // m/s²: vibration levels
inline constexpr double kReferenceElectricField = 0.1;    // the electric field meter's 0 dB
inline constexpr double kReferenceMagneticField = 0.001;  // the magnetic field meter's 0 dB

// A unit as users read it in the window and in messages: acceleration, which the instruments store as
// "m/c^2" and other files as "m/s^2", reads "m/s²"; any other unit reads as stored. Files keep their own
// text.
inline std::string unitShown(std::string_view unit) {
    if (unit == "m/c^2" || unit == "m/s^2") return "m/s\u00B2";
    return std::string(unit);
}

}  // namespace k470
