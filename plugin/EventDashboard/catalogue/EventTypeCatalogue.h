// The analysis event types (device key, translation key, setup check box) and list strings.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace EventDashboard {
namespace EventTypeCatalogue {

// One row of the catalogue. The texts are static and spelled as the device, the language files
// and the setup form spell them (typos included): do not "fix" them.
struct EventTypeEntry
{
    const char* key;          // what the device reports and the settings store
    const char* displayKey;   // translation key of the user-visible name
    const char* checkBoxName; // object name of the row's check box in the setup dialog
};

// At most this many event types are selected at a time.
constexpr int kMaxSelectedEventTypes = 15;
// Row 8's second form: a result key only (never written into a list, no check box).
constexpr const char* kAttendedBaggageResultKey = "attendedBaggage";
// Translation context of the names that the dashboard view shows.
constexpr const char* kTranslationContext = "EventDashboard::CEventDashboardDlg";

// The table in its fixed order; index 0 is row 1. Every produced list or vector follows it. A new
// event type is one row here, its check box in the setup form and its names in the language files.
const std::vector<EventTypeEntry>& eventTypeTable();

// Row index (0-based) of a key, exact and case-sensitive; -1 when the table lacks it.
// "attendedBaggage" is not a row of its own and gives -1.
int eventTypeRow(const std::string& key);
// Row index of a check box object name; -1 when unknown.
int eventTypeRowOfCheckBox(const QString& objectName);

// Membership of a key in a list string: a case-sensitive substring test of the whole text, so a
// key inside a longer word counts too. Case sensitivity is what keeps "getUp" out of
// "keyPersonGetUp" and "physicalConfront" out of "indoorPhysicalConfront".
bool listHoldsKey(const QString& list, const QString& key);
bool listHoldsKey(const std::string& list, const std::string& key); // both taken as UTF-8

// Translated name of a key (a table row's, or "attendedBaggage"); empty for an unknown key, with no
// translation looked up.
QString getEventTypeName(const QString& key);

// Keys that a list string holds, in table order, each once; unknown keys dropped.
std::vector<std::string> getEventTypeList(const std::string& eventTypes);

// Whether a key reported in a result belongs to the selection: exact byte equality with one of
// its keys, and "attendedBaggage" when row 8 ("attendedBaggages") is selected.
bool isSelectedEventType(const std::string& key, const std::vector<std::string>& selected);
// The row key a reported key counts for: "attendedBaggages" for "attendedBaggage", else the key.
std::string resultKeyOfRow(const std::string& key);

// List string of a set of rows: each chosen row's key and one comma, in table order.
// `rows` holds 0-based row indexes in any order; duplicates and out-of-range indexes are ignored.
std::string joinEventTypeRows(const std::vector<int>& rows);
// The same from a per-row flag vector (index = row); missing trailing entries count as false.
std::string joinEventTypeRows(const std::vector<bool>& rowTaken);

// Rows (0-based, table order) that a list string selects, stopping once 15 are taken.
std::vector<int> selectEventTypeRows(const QString& list);
std::vector<int> selectEventTypeRows(const std::string& list);

// Rows (0-based, table order) whose key a device's supported list holds. No limit.
std::vector<int> supportedEventTypeRows(const QString& supportedList);
std::vector<int> supportedEventTypeRows(const std::string& supportedList);

// The dashboard's default selection: the list string of rows 1 to 15.
std::string defaultEventTypeList();

} // namespace EventTypeCatalogue

// The catalogue's functions are also reachable directly in EventDashboard.
using EventTypeCatalogue::defaultEventTypeList;
using EventTypeCatalogue::EventTypeEntry;
using EventTypeCatalogue::eventTypeRow;
using EventTypeCatalogue::eventTypeRowOfCheckBox;
using EventTypeCatalogue::eventTypeTable;
using EventTypeCatalogue::getEventTypeList;
using EventTypeCatalogue::getEventTypeName;
using EventTypeCatalogue::isSelectedEventType;
using EventTypeCatalogue::resultKeyOfRow;
using EventTypeCatalogue::joinEventTypeRows;
using EventTypeCatalogue::listHoldsKey;
using EventTypeCatalogue::selectEventTypeRows;
using EventTypeCatalogue::supportedEventTypeRows;

} // namespace EventDashboard
