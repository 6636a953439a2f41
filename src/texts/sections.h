// Where each text lives in its record file: the help file's sections, one per
// screen that offers F1, and the one section of the reference and of the lecture.
// The screens, the text-file builder and the tests all read this one table.
#pragma once

#include <array>

namespace tb::sections {

// First and last record of a section, both included, numbered from 1.
struct Section {
    int n1;
    int n2;
};

inline constexpr Section kMenu{2, 49};
inline constexpr Section kFieldName{51, 72};
inline constexpr Section kFieldHistory{74, 93};
inline constexpr Section kFieldDiagnosis{95, 114};
inline constexpr Section kFieldYears{116, 138};
inline constexpr Section kFieldMonths{140, 161};
inline constexpr Section kFieldMass{163, 188};
inline constexpr Section kPrintQuestion{190, 224};
inline constexpr Section kMethod{226, 258};
inline constexpr Section kDrug{260, 292};
inline constexpr Section kPuncture{294, 324};

// In file order; the record between two of them is a separator that is never shown.
inline constexpr std::array<Section, 11> kHelp = {kMenu,       kFieldName,   kFieldHistory, kFieldDiagnosis,
                                                  kFieldYears, kFieldMonths, kFieldMass,    kPrintQuestion,
                                                  kMethod,     kDrug,        kPuncture};

inline constexpr Section kReference{1, 47};
inline constexpr Section kLecture{1, 526};

}  // namespace tb::sections
