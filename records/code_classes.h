#pragma once

#include <QString>

#include <span>

/// The code-table classes that the dictionary window offers, with the captions
/// under which the user knows them.
namespace records {

/// One class: the caption the user sees and its key (`DictDetail.Class`).
struct CodeClass {
    const char* caption;
    const char* key;
};

/// The classes, in the order of the dictionary window's list.
std::span<const CodeClass> codeClasses();

/// The caption of a class key (letter case aside); the key itself for a class
/// the list does not hold.
QString codeClassCaption(const QString& key);

} // namespace records
