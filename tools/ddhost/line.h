// What a line of answers is, wherever it comes from: its words, the answer it gives and its meaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostlib/runtime.h"

namespace ddhost {

// Text that a user wrote, as messages and the log show it: control bytes and bytes of no UTF-8 character as
// \xNN, and no more than 80 characters of it.
std::string readable(std::string_view text);

// The text without the blanks that end it (blanks, tabs, a CR), as a line of answers is read.
std::string_view withoutTrailingBlanks(std::string_view text);

// The lines of an answers file, for the usage text.
std::string answersUsage();

// An answer that cannot be read; the reader adds where it stands.
struct BadAnswer {
    std::string message;
};

// A word of a line; a word in quotes is text, never a keyword.
struct Word : std::string {
    bool quoted = false;
};

// A line as read, with its place ("answers.txt:4").
struct Line {
    static constexpr std::size_t kLongest = 64 * 1024;

    std::string text;
    std::string where;
    bool tooLong = false;  // longer than kLongest bytes; its text is not kept
};

// A user abort, as the log shows it.
hostlib::Answer userAbort();

// What a line of answers is, the same wherever it stands; the sources differ only in when they act on it.
struct Meaning {
    enum class Kind {
        Blank,       // nothing but blanks: Enter at a terminal, passed over in a transcript
        Comment,     // a comment alone: passed over
        Value,       // value NAME=VALUE: a device variable's value, answering no exchange
        AbortAt,     // abort-at N
        Abort,       // abort, or a alone: a user abort at the next dialog
        Answer,      // an answer in keyword form ("choice 2")
        Person,      // an answer in a person's form ("2"): its exchange's keyword goes before its words
        Unreadable,  // a line that cannot be read: `why`
    };
    Kind kind = Kind::Blank;
    hostlib::Answer answer;   // Value, AbortAt, Abort, Answer; for every kind its text and place
    std::vector<Word> words;  // Person
    std::string why;          // Unreadable
    std::string read;         // the line as read, for the log
};

Meaning meaningOf(const Line& line, const hostlib::MethodScript& script);

// A person's line as the answer to what the exchange asks (it must ask for one): its words after the keyword
// of that answer. Throws BadAnswer.
hostlib::Answer personAnswer(const Meaning& m, const hostlib::Exchange& e, const hostlib::MethodScript& script);

// Checks that an abort-at read when exchange `next` is to come names no exchange that has passed. Throws
// BadAnswer, which says what may be given instead: `typed` at a terminal, where only what comes later can be.
void abortAtInTime(const hostlib::Answer& a, std::uint64_t next, bool typed);

// The answer as the log shows it.
std::string answerText(const hostlib::Answer& a);

}  // namespace ddhost
