#pragma once

#include "vireo/domain/CamposRegistro.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vireo::db {
class DataSet;
class UpdateSql;
} // namespace vireo::db

namespace vireo::host {

// The rules of the system configuration without its window: who may change what, where the
// database is, the checks of the city hall record, the numbering generators and the steps of
// confirming. The window (TfrmConfig) binds them; a test drives them on a real database.
// Settings go to "Vireo.INI" of the program's folder; database work runs on the program's
// open database.
class SystemConfiguration
{
public:
    // The window's modal result, which the host acts on.
    enum Result {
        None = 0,                      // still open
        Reconnect = 1,                 // the database location changed
        Cancelled = 2,
        CancelledWithoutConnection = 3 // the host then offers to end the program
    };

    struct Environment
    {
        QString applicationDirectory; // with a final separator
        bool connected = false;
        int accessLevel = 0;
    };

    explicit SystemConfiguration(Environment environment);
    const Environment &environment() const { return m_env; }
    QString iniFile() const;

    // --- who may change what
    // The city hall fields, the templates, the location and its address: without a connection
    // anybody (the database must be found first), else level 2 and above.
    bool canEdit() const;
    // A numbering field: level 2 and above, while its check box is checked.
    bool numberFieldEnabled(bool checked) const;
    Result cancelResult(bool onConnectionPage) const;

    // --- location
    struct Location
    {
        bool local = true;
        QString localPath;
        QString remoteAddress;
    };
    // What the connection page shows for the host's database path.
    static Location locationOf(const QString &databasePath);
    // "Data/Vireo.idb" beside the program, else "Data/Vireo.gdb", else empty.
    static QString databaseOfDataFolder(const QString &applicationDirectory);
    struct Resolved
    {
        QString path;
        QString error; // set when there is no location to take
    };
    // "Local" keeps a local database that exists, else takes the one of the Data folder;
    // "Remoto" takes the address typed.
    Resolved resolve(const Location &choice) const;

    // --- templates
    // The sample beside the program when it is there, else empty.
    QString defaultTemplate(const QString &sampleName) const;
    // What a template field shows: the key of the settings, or the sample when it is missing.
    QString permitTemplate() const;
    QString certificateTemplate() const;

    // --- the city hall record (data set quePrefeitura)
    static QString cityHallSql();
    // Statements that write the row; an empty number or complement is stored as '' (the
    // printing view joins the address parts, and a null part would blank the whole address).
    static void setUpdateStatements(db::UpdateSql &update);
    // Opens the data set on its first row; an empty table gets a new row being inserted, both
    // numbering flags "F", when the data set may be changed. True when the row is new.
    static bool openCityHall(db::DataSet &cityHall);
    // The checks before the row is posted, in their order: the first failing one's message,
    // empty when all hold. The CEP and the municipality are looked up in the postal table.
    static QString checkCityHall(const domain::CamposRegistro &record);
    // The CEP field was left while the row is edited: the address parts take what the
    // postal table gives for it (cleared for an empty CEP). Returns the lookup's message.
    static QString fillAddressFromCep(db::DataSet &cityHall);

    // --- numbering
    static QString permitGenerator() { return QStringLiteral("GEN_ALVARA"); }
    static QString certificateGenerator() { return QStringLiteral("GEN_HABITESE"); }
    // The generator's current value, 0 when it is missing.
    static std::int32_t generatorValue(const QString &generator);
    struct NumberField
    {
        bool changed = false; // typed into since it was shown
        QString text;
    };
    // The value to set: nothing for an unchanged or empty field (the generator is left
    // alone); a text that is not a number from 0 to 2147483647 sets *error.
    static std::optional<std::int32_t> numberToSet(const NumberField &field, const QString &label, QString *error);

    // --- confirming
    struct Choices
    {
        Location location;
        QString permitTemplate;
        QString certificateTemplate;
        NumberField permitNumber;
        NumberField certificateNumber;
    };
    struct Outcome
    {
        Result result = None;
        QString error;    // why nothing was saved
        QString location; // the location taken (also when unchanged)
    };
    // Everything is checked before anything is written: the location, the numbers, the
    // city hall row (posted when it is being edited; cityHall is null without a connection).
    // Then the generators are set, the templates and the location written to the settings;
    // a location that differs from [SERVER] PATH gives Reconnect. Without the right to edit
    // nothing is done. Database and settings errors pass on.
    Outcome confirm(const Choices &choices, db::DataSet *cityHall) const;

private:
    Environment m_env;
};

} // namespace vireo::host
