// The builder of the compact JSON objects the game sends to its web service and stores as
// achievement records. Lives on the stack of the function that fills it; owns its document.
#pragma once

#include "common/RapidJson.h"

#include <string>

class JSONX {
  public:
    JSONX();
    JSONX(const JSONX&) = delete;
    JSONX& operator=(const JSONX&) = delete;

    // Members keep the order they were added in; a name added twice is written twice.
    void add(const std::string& name, const std::string& text);
    void addInt(const std::string& name, int value);
    // Held and written as a double: whole numbers up to 2^53 (the credits) come back exactly.
    // A float passed in is written as the double it widens to (0.1f is 0.10000000149011612).
    void addfloat(const std::string& name, double value);
    void addBool(const std::string& name, bool value);

    // Compact text: no whitespace, strings escaped as JSON requires, bytes of 0x80 and above
    // unchanged, numbers in their shortest round-trip form with ".0" on whole numbers.
    std::string getJSON() const;

  private:
    void addMember(const std::string& name, rapidjson::Value& value);
    rapidjson::Document doc_;
};
