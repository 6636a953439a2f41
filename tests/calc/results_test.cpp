// The results window, the print question after it and the two printed reports.
#include <gtest/gtest.h>

#include "screen/screen.h"

#include <string>
#include <vector>

#include "calc/calc_run.h"
#include "calc/screens.h"
#include "console/cp866.h"
#include "support/program.h"

namespace {

using calct::Answer;
using calct::Direct;
using calct::Shots;
using tbt::cells_utf8;

std::vector<std::string> cp_lines(const std::vector<std::string>& utf8) {
    std::vector<std::string> out;
    for (const auto& l : utf8) out.push_back(tbt::cp(l));
    return out;
}

const std::string kRule(61, '-');
const std::string kHead1 = "       ПРОГРАММНЫЙ КОМПЛЕКС ''ТИМБРАЛ''          ";
const std::string kHead2 = "       ==========================================";

TEST(CalcResults, LidocaineEpiduralSixtyKilograms) {
    Direct d;
    calct::fill_form(d.con, {"Иванов И.И.", "123", "Грыжа", "30", "0", ""});
    calct::answer(d.con, Answer::No);
    calct::pick(d.con, 5);
    calct::pick(d.con, 2);
    EXPECT_FALSE(d.run());
    EXPECT_EQ(d.x.s.massa, 60);
    EXPECT_EQ(d.x.s.doza, 384);
    EXPECT_EQ(d.x.s.konc, 2);
    EXPECT_EQ(d.x.s.obem, 19.2f);
    // 384.000 in columns 17 to 23, 2.000 in 38 to 42, 19.2 in 60 to 63, blanks before.
    EXPECT_EQ(cells_utf8(d.con, 16, 10, 21), "│      384.000      │");
    EXPECT_EQ(cells_utf8(d.con, 16, 30, 21), "│       2.000       │");
    EXPECT_EQ(cells_utf8(d.con, 16, 50, 22), "│         19.2       │");
    EXPECT_EQ(d.con.cell(16, 17).attr, 0x1E);
}

TEST(CalcResults, PrintQuestionAfterTheResults) {
    struct Case {
        const char* name;
        Answer a;
        std::size_t jobs;
    };
    const Case cases[] = {{"Нет", Answer::No, 0}, {"Esc", Answer::Esc, 0}, {"Да", Answer::Yes, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Direct d;
        Shots shots;
        calct::fill_form(d.con, {"Иванов И.И.", "123", "Грыжа", "30", "0", ""});
        calct::answer(d.con, Answer::No);
        calct::pick(d.con, 4);
        shots.mark(d.con, "drugs");
        calct::pick(d.con, 3);
        calct::answer(d.con, c.a);
        shots.mark(d.con, "after");
        shots.attach(d.con, &d.x.s);
        EXPECT_FALSE(d.run());
        ASSERT_EQ(d.con.jobs.size(), c.jobs);
        if (c.jobs) {
            EXPECT_EQ(d.con.jobs[0][5], tbt::cp("!    Вид местной анестезии     : Проводниковая              !"));
            EXPECT_EQ(d.con.jobs[0][6], tbt::cp("!    Лекарственный препарат    : Тримекаин                  !"));
        }
        EXPECT_TRUE(calct::same_screen(shots.screen("after"), shots.screen("drugs")));
    }
}

// A whole calculation from the menu with "Да" at both questions: one job per
// report, line for line as the printer gets them.
TEST(CalcReports, BothReportsByteForByte) {
    const std::string dir = tbt::program_folder("results-91");
    tb::HeadlessConsole con(dir);
    tbt::skip_intro(con);
    con.enter();
    calct::fill_form(con, {"Смирнова О.Н.", "20417", "Острый аппендицит", "30", "0", ""});
    calct::answer(con, Answer::Yes);
    calct::pick(con, 5);
    calct::pick(con, 2);
    calct::answer(con, Answer::Yes);
    con.esc().esc().fkey(10).fkey(10);
    tbt::pass_closing(con);
    auto r = tbt::run_program(con, dir);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.jobs.size(), 2u);
    EXPECT_EQ(r.jobs[0], cp_lines({
                             kHead1,
                             kHead2,
                             "",
                             " ВХОДНЫЕ ДАННЫЕ:",
                             kRule,
                             "!        ПАРАМЕТРЫ        !            ЗНАЧЕНИЯ             !",
                             kRule,
                             "! Ф.И.О. больного         ! Смирнова О.Н.                   !",
                             "! Номер истории болезни   ! 20417                           !",
                             "! Диагноз                 ! Острый аппендицит               !",
                             "! Дата консультации с ЭВМ ! 05-03-2001                      !",
                             "! Время консультации с ЭВМ! 09:07:03                        !",
                             "! Возраст больного        ! 30 лет  0 мес.                  !",
                             "! Масса тела больного     !  60.0 кг.                       !",
                             kRule,
                             "",
                         }));
    EXPECT_EQ(r.jobs[1], cp_lines({
                             kHead1,
                             kHead2,
                             "",
                             "                   РЕЗУЛЬТАТЫ РАСЧЕТОВ",
                             kRule,
                             "!    Вид местной анестезии     : Эпидуральная               !",
                             "!    Лекарственный препарат    : Лидокаин                   !",
                             kRule,
                             "!  Доза в-ва в мг. !   Конц.р-ра в %   !  Кол-во р-ра в мл. !",
                             kRule,
                             "!      384.000     !       2.000       !         19.2       !",
                             kRule,
                             "!   Дозы по отечественным руководствам по анестезиологии    !",
                             "!      Каждую дозу сверяйте с инструкцией к препарату!      !",
                             kRule,
                             "",
                         }));
}

TEST(CalcReports, BangInColumn61) {
    struct Case {
        std::size_t len;
        std::vector<std::string> lines;
    };
    const std::string a59(59, 'a'), a60(60, 'a'), a61(61, 'a'), a70(70, 'a');
    const Case cases[] = {
        {0, {std::string(60, ' ') + "!"}},
        {59, {a59 + " !"}},
        {60, {a60 + "!"}},
        {61, {a61, std::string(60, ' ') + "!"}},
        {70, {a70, std::string(60, ' ') + "!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.len);
        std::vector<std::string> out{"before"};
        tb::tab61(out, std::string(c.len, 'a'));
        std::vector<std::string> want{"before"};
        want.insert(want.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(out, want);
    }
}

// A name of 32 characters still closes its own line; one of 33 reaches column
// 61 and its bar goes to the next line, the rest of the report unchanged.
TEST(CalcReports, LongNamePushesTheBar) {
    struct Case {
        std::string fio;
        std::vector<std::string> rows;  // from the name row to the case-history row
    };
    const std::string n32 = "Константинопольская-Оглы А.Б.Вв.";
    const std::string n33 = "Константинопольская-Оглы А.Б.Ввв.";
    const Case cases[] = {
        {n32, {"! Ф.И.О. больного         ! " + n32 + "!", "! Номер истории болезни   ! 7                               !"}},
        {n33,
         {"! Ф.И.О. больного         ! " + n33, std::string(60, ' ') + "!",
          "! Номер истории болезни   ! 7                               !"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fio);
        tb::State s;
        s.fio = tbt::cp(c.fio);
        s.nomist = "7";
        s.diagnoz = tbt::cp("Ожог");
        s.dat = "05-03-2001";
        s.vrem = "09:07:03";
        s.vozrlet = 40;
        s.massa = 70;
        auto lines = tb::input_report(s);
        ASSERT_EQ(lines.size(), 14 + c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(lines[7 + i], tbt::cp(c.rows[i]));
        EXPECT_EQ(lines[lines.size() - 3], tbt::cp("! Масса тела больного     !  70.0 кг.                       !"));
    }
}

// A printer that fails ends the program through the error log, at the report's place.
TEST(CalcReports, PrinterFaultIsLoggedWhereItHappened) {
    struct Case {
        const char* name;
        Answer after_form;
        const char* where;
    };
    const Case cases[] = {{"input report", Answer::Yes, "в строке 380"}, {"results report", Answer::No, "в строке 480"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = tbt::temp_folder(std::string("calc-printer-fault-") + (c.after_form == Answer::Yes ? "1" : "2"));
        tb::HeadlessConsole con(dir);
        con.printer_fault = 25;
        tbt::skip_intro(con);
        con.enter();
        calct::fill_form(con, {"Иванов И.И.", "123", "Грыжа", "30", "0", ""});
        calct::answer(con, c.after_form);
        calct::pick(con, 1);
        calct::pick(con, 1);
        calct::answer(con, Answer::Yes);
        auto r = tbt::run_program(con, dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(r.script_ran_out);
        EXPECT_TRUE(r.jobs.empty());
        EXPECT_FALSE(r.log.empty());
        ASSERT_EQ(r.final_messages.size(), 1u);
        EXPECT_NE(tb::cp866_to_utf8(r.final_messages[0]).find(c.where), std::string::npos) << tb::cp866_to_utf8(r.final_messages[0]);
    }
}

}  // namespace
