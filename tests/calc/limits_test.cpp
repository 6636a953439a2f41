// Maximum single doses: the limit for one patient and the warning it gives.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/cp866.h"
#include "calc/dose.h"
#include "calc/limits.h"
#include "program/tables.h"
#include "support/program.h"

namespace {

// drug, method, age in years, mass, dose -> the verdict's text (UTF-8): the
// warning, or that the dose lies within the limit; and the limit in mg where
// one binds.
TEST(CalcLimits, VerdictForOnePatient) {
    struct Case {
        const char* what;
        int prep, vid;
        float vozrast, massa, doza;
        bool warn;
        const char* text;
        float limit;
    };
    const Case cases[] = {
        {"lidocaine infiltration, 60 kg: both limits meet", 2, 2, 30, 60, 1320, true,
         "Доза выше ВРД по инструкции: 300 мг (5 мг/кг)", 300},
        {"lidocaine infiltration, 10 kg adult: per kg binds", 2, 2, 30, 10, 220, true,
         "Доза выше ВРД по инструкции: 50 мг (5 мг/кг)", 50},
        {"lidocaine infiltration, 80 kg: absolute binds", 2, 2, 30, 80, 1760, true,
         "Доза выше ВРД по инструкции: 300 мг", 300},
        {"lidocaine at the limit is no warning", 2, 2, 30, 60, 300, false,
         "Доза не выше ВРД по инструкции: 300 мг (5 мг/кг)", 300},
        {"lidocaine one float step above the limit", 2, 2, 30, 60, 300.00003f, true,
         "Доза выше ВРД по инструкции: 300 мг (5 мг/кг)", 300},
        {"lidocaine infiltration, 12 years: the adults' 5 mg/kg", 2, 2, 12, 45, 990, true,
         "Доза выше ВРД по инструкции: 225 мг (5 мг/кг)", 225},
        {"lidocaine infiltration, 8 years 25 kg: 4.5 mg/kg", 2, 2, 8, 25, 550, true,
         "Доза выше ВРД по инструкции у детей до 12 лет: 112.5 мг", 112.5f},
        {"lidocaine infiltration, 11 years 11 months", 2, 4, 11.916667f, 37, 370, true,
         "Доза выше ВРД по инструкции у детей до 12 лет: 166.5 мг", 166.5f},
        {"lidocaine, 3 months: 4.5 mg/kg, 30 % lower", 2, 2, 0.25f, 6, 132, true,
         "Доза выше ВРД по исследованиям у детей до 6 мес: 18.9 мг", 18.9f},
        {"lidocaine, 3 months, a dose under the lowered limit", 2, 2, 0.25f, 6, 18, false,
         "Доза не выше ВРД по исследованиям у детей до 6 мес: 18.9 мг", 18.9f},
        {"lidocaine, exactly 6 months: no longer lowered", 2, 5, 0.5f, 6, 38.4f, true,
         "Доза выше ВРД по инструкции у детей до 12 лет: 27 мг", 27},
        {"lidocaine topical, infant: 4.5 x 0.7", 2, 1, 0.1f, 4.5f, 67.5f, true,
         "Доза выше ВРД по исследованиям у детей до 6 мес: 14.2 мг", 14.175f},
        {"lidocaine topical, a child: the same figure at every age", 2, 1, 5, 21, 315, true,
         "Доза выше ВРД по инструкции: 94.5 мг (4.5 мг/кг)", 94.5f},
        {"lidocaine intravenous regional", 2, 3, 30, 60, 360, true, "Доза выше ВРД по учебнику: 180 мг (3 мг/кг)", 180},
        {"lidocaine intravenous regional, 120 kg", 2, 3, 30, 120, 720, true, "Доза выше ВРД по справочнику: 300 мг",
         300},
        {"lidocaine spinal: adult dose in mg", 2, 6, 30, 120, 84, true, "Доза выше ВРД по инструкции: 80 мг", 80},
        {"trimecaine topical, 60 kg: the SmPC's 500 mg", 3, 1, 30, 60, 720, true, "Доза выше ВРД по инструкции: 500 мг",
         500},
        {"trimecaine intravenous, 60 kg", 3, 3, 30, 60, 390, false, "Доза не выше ВРД по инструкции: 500 мг", 500},
        {"trimecaine intravenous, 200 kg", 3, 3, 30, 200, 1300, true, "Доза выше ВРД по инструкции: 500 мг", 500},
        {"trimecaine conduction, 3 months", 3, 4, 0.25f, 6, 60, true,
         "Доза выше ВРД по исследованиям у детей до 6 мес: 29.4 мг", 29.4f},
        {"trimecaine epidural from the handbook", 3, 5, 30, 80, 520, true, "Доза выше ВРД по справочнику: 500 мг", 500},
        {"novocaine infiltration, 200 kg", 1, 2, 30, 200, 5000, true, "Доза выше ВРД по инструкции: 1250 мг", 1250},
        {"novocaine infiltration, 60 kg: 15 mg/kg binds", 1, 2, 30, 60, 1500, true,
         "Доза выше ВРД по инструкции: 900 мг (15 мг/кг)", 900},
        {"novocaine infiltration, 12 years: 15 mg/kg", 1, 2, 12, 45, 1125, true,
         "Доза выше ВРД по инструкции: 675 мг (15 мг/кг)", 675},
        {"novocaine infiltration, 8 years: the absolute only", 1, 2, 8, 28, 700, false,
         "Доза не выше ВРД по инструкции: 1250 мг", 1250},
        {"novocaine conduction, 60 kg: 15 mg/kg above 500 mg", 1, 4, 30, 60, 720, true,
         "Доза выше ВРД по инструкции: 500 мг", 500},
        {"novocaine conduction, 13 years 20 kg: 15 mg/kg binds", 1, 4, 13, 20, 240, false,
         "Доза не выше ВРД по инструкции: 300 мг (15 мг/кг)", 300},
        {"novocaine epidural, 5 years: the absolute only", 1, 5, 5, 21, 141.75f, false,
         "Доза не выше ВРД по инструкции: 500 мг", 500},
        {"novocaine intravenous: per kg only", 1, 3, 30, 60, 450, true, "Доза выше ВРД по учебнику: 180 мг (3 мг/кг)",
         180},
        {"novocaine spinal", 1, 6, 30, 100, 160, true, "Доза выше ВРД по справочнику: 150 мг", 150},
        {"novocaine topical: no threshold", 1, 1, 30, 200, 4000, false, "", 0},
        {"promedol: no threshold", 7, 5, 30, 200, 40, false, "", 0},
        {"sovcaine spinal, 60 kg", 5, 6, 30, 60, 6, false, "Доза не выше ВРД по справочнику: 10 мг", 10},
        {"sovcaine spinal, 120 kg", 5, 6, 30, 120, 12, true, "Доза выше ВРД по справочнику: 10 мг", 10},
        {"fentanyl epidural, 60 kg", 8, 5, 30, 60, 0.096f, false, "Доза не выше ВРД по учебнику: 100 мкг", 0.1f},
        {"fentanyl epidural, 70 kg: in micrograms", 8, 5, 30, 70, 0.112f, true, "Доза выше ВРД по учебнику: 100 мкг",
         0.1f},
        {"fentanyl, a child of 10 kg: 2 ug/kg", 8, 5, 3, 10, 0.032f, true,
         "Доза выше ВРД по учебнику: 20 мкг (2 мкг/кг)", 0.02f},
        {"morphine, 50 kg: 5 mg is the limit itself", 6, 5, 30, 50, 5, false,
         "Доза не выше ВРД по исследованиям: 5 мг (0.1 мг/кг)", 5},
        {"morphine, 60 kg", 6, 5, 30, 60, 6, true, "Доза выше ВРД по инструкции: 5 мг", 5},
        {"morphine, a child of 20 kg: the studies' ceiling", 6, 5, 5, 20, 2.5f, true,
         "Доза выше ВРД по исследованиям: 2 мг (0.1 мг/кг)", 2},
        {"tetracaine topical at 9 years, a small dose", 4, 1, 9, 31, 18.6f, true,
         "Дикаин не применяют у детей до 10 лет (по справочнику)", 0},
        {"tetracaine topical at 9 years 11 months", 4, 1, 9.9166667f, 35, 1, true,
         "Дикаин не применяют у детей до 10 лет (по справочнику)", 0},
        {"tetracaine topical at 10 years", 4, 1, 10, 35, 21, false, "Доза не выше ВРД по справочнику: 90 мг", 90},
        {"tetracaine topical, adult 200 kg", 4, 1, 30, 200, 120, true, "Доза выше ВРД по справочнику: 90 мг", 90},
        {"tetracaine epidural", 4, 5, 30, 100, 80, true, "Доза выше ВРД по справочнику: 75 мг", 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const tb::Proverka p = tb::proverka(c.prep, c.vid, c.vozrast, c.massa, c.doza);
        EXPECT_EQ(tb::cp866_to_utf8(p.text), c.text);
        EXPECT_EQ(p.warn, c.warn);
        EXPECT_EQ(p.est, c.limit > 0);
        if (c.limit > 0) {
            EXPECT_FLOAT_EQ(p.limit, c.limit);
        }
    }
}

// Every message about one dose, most severe first, for cases the screens cannot
// reach (the form and the lists keep them out) or that turn on one input.
TEST(CalcLimits, MessagesForOnePatient) {
    struct Case {
        const char* what;
        int prep, vid;
        float vozrast, massa;
        tb::Pokazano shown;
        std::vector<std::string> messages;  // UTF-8
        const char* checked;                // when there is none
    };
    const Case cases[] = {
        {"morphine epidural, 1 year 10 kg",
         6,
         5,
         1,
         10,
         {1, 1, 0.1f, false, false, false},
         {"До 1 года: после опиоида риск угнетения дыхания и апноэ", "Морфин: наблюдение за дыханием не менее 24 ч"},
         ""},
        {"morphine epidural, 1 year 1 month: no longer an infant",
         6,
         5,
         1.0833334f,
         10,
         {1, 1, 0.1f, false, false, false},
         {"Морфин: наблюдение за дыханием не менее 24 ч"},
         ""},
        {"morphine epidural, 13 years 52 kg: no adult note",
         6,
         5,
         13,
         52,
         {5.2f, 1, 0.52f, false, false, false},
         {"Доза выше ВРД по инструкции: 5 мг", "Морфин: наблюдение за дыханием не менее 24 ч"},
         ""},
        {"morphine epidural, 14 years 55 kg: the adult dose",
         6,
         5,
         14,
         55,
         {5.5f, 1, 0.55f, false, false, false},
         {"Доза выше ВРД по инструкции: 5 мг", "Доза взрослого 2-5 мг, по массе тела не рассчитывают",
          "Морфин: наблюдение за дыханием не менее 24 ч"},
         ""},
        {"a dose that shows as zero",
         8,
         5,
         30,
         0.01f,
         {0.000016f, 0.005f, 0.00032f, true, false, true},
         {"Доза взрослого 50-100 мкг, по массе тела не рассчитывают", "Фентанил: наблюдение за дыханием не менее 2 ч",
          "Доза 0.000016 мг: в таблице округлена до 0.000", "Объем 0.00032 мл: в таблице округлен до 0.0"},
         ""},
        {"a concentration that shows as zero",
         2,
         2,
         30,
         60,
         {200, 0.0004f, 5, false, true, false},
         {"Концентрация 0.0004 %: в таблице округлена до 0.000"},
         ""},
        {"tetracaine epidural, 12 years: an adult's limit only",
         4,
         5,
         12,
         45,
         {36, 0.3f, 12, false, false, false},
         {"ВРД для детей не найдена; у взрослых по справочнику 75 мг"},
         ""},
        {"trimecaine epidural, 30 years 60 kg: checked",
         3,
         5,
         30,
         60,
         {390, 2.5f, 15.6f, false, false, false},
         {},
         "Доза не выше ВРД по справочнику: 420 мг (7 мг/кг)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const tb::Itog it = tb::itog(c.prep, c.vid, c.vozrast, c.massa, c.shown);
        std::vector<std::string> got;
        for (const auto& m : it.vse) got.push_back(tb::cp866_to_utf8(m.text));
        EXPECT_EQ(got, c.messages);
        EXPECT_EQ(tb::cp866_to_utf8(it.provereno), c.checked);
        for (std::size_t i = 1; i < it.vse.size(); ++i) EXPECT_LE(it.vse[i - 1].v, it.vse[i].v) << "order at " << i;
    }
}

// Every drug the program offers with a method has its row in the limit table,
// and no row stands for a drug it does not offer.
TEST(CalcLimits, OneRowPerOfferedDrugAndMethod) {
    const auto normdoz = tb::tables::normdoz();
    for (int prep = 1; prep <= 8; ++prep)
        for (int vid = 1; vid <= 6; ++vid) {
            SCOPED_TRACE("drug " + std::to_string(prep) + ", method " + std::to_string(vid));
            const bool offered = normdoz[static_cast<std::size_t>((prep - 1) * 6 + vid - 1)] != 0;
            EXPECT_EQ(tb::predel(prep, vid) != nullptr, offered);
        }
}

// Whatever the age and mass the form accepts: every message fits between the
// bars of a printed line; the dose the program computes is warned about
// exactly when it lies above the limit for the patient; and no results screen
// stays silent: it has a message or says the dose was checked.
TEST(CalcLimits, EveryDoseGetsAMessageOrACheckThatFitsAPrintedLine) {
    const auto normdoz = tb::tables::normdoz();
    const auto normkonc = tb::tables::normkonc();
    const float ages[] = {0, 0.25f, 0.4999f, 0.5f, 1, 3, 9.99f, 10, 11.99f, 12, 13.99f, 14, 30};
    const float masses[] = {0.01f, 0.37f, 3.4f, 6, 13.37f, 24.6913f, 45.55f, 59.99f, 83.33f, 120, 199.9f, 200};
    for (int prep = 1; prep <= 8; ++prep)
        for (int vid = 1; vid <= 6; ++vid) {
            const std::size_t cell = static_cast<std::size_t>((prep - 1) * 6 + vid - 1);
            const float rate = normdoz[cell];
            if (rate == 0) continue;
            for (float age : ages)
                for (float m : masses) {
                    const float doza = static_cast<float>(static_cast<double>(rate) * m);
                    const float obem =
                        static_cast<float>(static_cast<double>(doza) / (static_cast<double>(normkonc[cell]) * 10.0));
                    const tb::Proverka p = tb::proverka(prep, vid, age, m, doza);
                    const tb::Itog it =
                        tb::itog(prep, vid, age, m, {doza, normkonc[cell], obem, doza < 0.0005f, false, obem < 0.05f});
                    SCOPED_TRACE(std::to_string(prep) + "/" + std::to_string(vid) + " age " + std::to_string(age) +
                                 " mass " + std::to_string(m) + ": " + tb::cp866_to_utf8(p.text));
                    EXPECT_LE(p.text.size(), tb::kWarnWidth);
                    for (const auto& msg : it.vse)
                        EXPECT_LE(msg.text.size(), tb::kWarnWidth) << tb::cp866_to_utf8(msg.text);
                    EXPECT_NE(it.vse.empty(), it.provereno.empty());
                    if (prep != 4 || age >= 10) {  // tetracaine under ten: always warned
                        EXPECT_EQ(p.warn, p.est && doza > p.limit);
                    }
                    const bool vyshe = !it.vse.empty() && it.vse.front().v == tb::Vazhnost::Vyshe;
                    EXPECT_EQ(vyshe, p.warn);
                }
        }
}

// The card's letters and the notes that stand beside every screen.
TEST(CalcLimits, SourceLettersAndTheIntrathecalNote) {
    EXPECT_EQ(tb::cp866_to_utf8(tb::bukva(tb::Istochnik::Instrukcia)), "И");
    EXPECT_EQ(tb::cp866_to_utf8(tb::bukva(tb::Istochnik::Spravochnik)), "С");
    EXPECT_EQ(tb::cp866_to_utf8(tb::bukva(tb::Istochnik::Uchebnik)), "У");
    EXPECT_EQ(tb::cp866_to_utf8(tb::bukva(tb::Istochnik::Issledovania)), "Н");
    EXPECT_EQ(tb::bukva(tb::Istochnik::Net), "-");
    EXPECT_LE(tb::intratekalno().size(), 80u);
    // A row without any figure names its risk, and names no source.
    for (int prep = 1; prep <= 8; ++prep)
        for (int vid = 1; vid <= 6; ++vid) {
            const tb::Predel* p = tb::predel(prep, vid);
            if (!p) continue;
            SCOPED_TRACE(std::to_string(prep) + "/" + std::to_string(vid));
            if (!p->mg && !p->mg_kg && !p->mg_kg_do12) {
                EXPECT_NE(p->riska, tb::Riska::Net);
            }
            EXPECT_EQ(p->ist_mg == tb::Istochnik::Net, !p->mg);
            EXPECT_EQ(p->ist_kg == tb::Istochnik::Net, !p->mg_kg && !p->mg_kg_do12);
        }
}

TEST(CalcLimits, NumbersAsTheWarningWritesThem) {
    struct Case {
        float v;
        int decimals;
        const char* text;
    };
    const Case cases[] = {{300, 1, "300"},    {3.5f, 3, "3.5"},     {0.002f, 3, "0.002"},  {0.1f, 3, "0.1"},
                          {29.4f, 1, "29.4"}, {14.175f, 1, "14.2"}, {1249.96f, 1, "1250"}, {0.0146f, 3, "0.015"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tb::chislo(c.v, c.decimals), c.text);
    }
    // Two significant digits for a figure its column rounds away.
    const std::pair<float, const char*> small[] = {{0.034f, "0.034"},   {0.000016f, "0.000016"}, {0.00034f, "0.00034"},
                                                   {0.0004f, "0.0004"}, {0.049f, "0.049"},       {0.0095f, "0.0095"}};
    for (const auto& [v, text] : small) EXPECT_EQ(tb::dve_cifry(v), text);
}

}  // namespace
