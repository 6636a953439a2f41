// The fixed tables of the dose calculation: standard masses by age group, dose
// rates and concentrations by drug and method, and the method and drug texts.
#pragma once

#include <string>
#include <vector>

namespace tb {

std::vector<float> calc_normmass();  // 19 age groups, kg
std::vector<float> calc_normdoz();   // 8 drugs x 6 methods, mg per kg, drug by drug
std::vector<float> calc_normkonc();  // 8 drugs x 6 methods, per cent
std::vector<std::string> calc_vidrez();
std::vector<std::string> calc_vidspis();
std::vector<std::string> calc_vidopis();
std::vector<std::string> calc_preprez();
std::vector<std::string> calc_prepspis();

}  // namespace tb
