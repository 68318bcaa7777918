#pragma once

#include <QString>

// The texts a user sees that the language table has no row for. They are Italian and kept
// here, in one table, so that a language pack can one day carry them as well; code never
// writes such a text as a literal of its own. Placeholders are %1, %2 (QString::arg).
class FixedTexts {
public:
    enum class Id {
        NoDesktopSession,       // no display: the program cannot start
        ReadOnlyProgramFolder,  // %1 program folder, %2 where settings and cards go instead
        HelpTitle,              // the help window when no command names it
        SiteNotWeb,             // %1 the site as written
        NoBrowser,              // %1 the address
        EntryHasNoSite,         // the entry's site is empty ("----")
        NoFileManager,          // %1 the folder
        KeyRoundsAreAes,        // the open dialog's rounds: the key derivation uses AES for every cipher
        PrintHoldsClearPasswords, // the print preview's title: the passwords are printed in clear
        KeystrokesNeedX11,
        NoXDisplay,
        XDisplayNotOpened,
        NoXTest,
        AutoTypeCaption,
        AutoTypeStopped,
        AutoTypeSpaceKey,
        AutoTypeNoWindow,       // %1 window title
        AutoTypeWindowLeft,     // %1 window title
        AutoTypeBadPassword,
        AutoTypeUntypable,      // %1 character position, %2 what was being typed
        AutoTypeNumberTooLarge, // %1 number, %2 step
        AutoTypeTextLine,       // %1 line number (what was being typed)
        AutoTypeUserName,       // what was being typed
        AutoTypePassword,       // what was being typed
        AutoTypeModifierHeld,   // %1 seconds waited for the user's modifiers to come up
        SoundModuleMissing,     // %1 the loader's reason
        SoundModuleForeign,     // %1 file
        ExpiryBeforeToday,      // %1 the date as typed or chosen, %2 the date kept (today)
        ExpiryNoLongerAhead,    // the expiry kept equals the insertion date: the entry has no expiry
        InsertionAfterToday,    // %1 the date as typed or chosen, %2 the date kept (today)
        DateNotValid,           // %1 the date as typed, %2 the date kept
        GroupIconsAll,
        GroupIconsBuiltIn,
        GroupIconsUsed,
        GroupIconsFree,
        ClipboardValueGone,
        ClipboardImage,         // the clipboard viewer shows a picture
        CardLooksDamaged,       // %1 where: the group and the entry
        GroupNamed,             // %1 the group's name as the tree shows it
        EntryNamed,             // %1 the entry's identifier (or site, or user name) as the grid shows it
        EntryRowNamed,          // %1 the entry's row among its group's entries (it shows no name)
        EntryInGroup,           // %1 the entry (EntryNamed or EntryRowNamed), %2 its group's name
        EntriesMore,            // after the first entries named: %1 how many more
        CardDamageWhereFile,    // the place is not a group or an entry
        CardDamageWhereField,   // %1 field number
        CardDamageWhereSessionKey, // the card's session key
        CardDamagePasswords,    // %1 the entries (EntryInGroup) whose passwords no longer decrypt
        ReencryptionDamagedPassword, // %1 the entry (EntryInGroup) whose password stopped the renewal of the session key
        PasswordDamaged,        // %1 the entry (EntryInGroup) whose password does not decrypt
        ReencryptionKeyNotMade, // the renewal of the session key could not make the new key
        ConfigSetAside,         // %1 configuration file, %2 its copy, %3 what was wrong
        ConfigRepaired,         // %1 configuration file, %2 its copy
        FileCauseNotFound,      // why a file could not be read or written (after its name)
        FileCausePermissionDenied,
        FileCauseReadOnly,
        FileCauseDiskFull,
        FileCauseNotRegularFile,
        FileCauseTooLarge,
        FileCauseDamaged,
        GeneratedListNotEncrypted, // the save dialog of a generated-password list
        GenerationFailed,          // no attempt of a generation routine filled the length
        GeneratedListNotSaved,     // %1 the reason
        GeneratorMade,             // captions of the generator's run figures
        GeneratorComplete,
        GeneratorIncomplete,
        GeneratorRatio,
        GeneratorLength,
        GeneratorSuggestion,
        GeneratorChecked,
        GeneratorFlagged,
        PrintNeedsAlphabet,      // a protected print without a complete alphabet
        SearchUnreadable,        // %1 the entries (EntryInGroup) whose passwords did not decrypt (skipped)
        SessionKeyUnreadable,
        AlphabetIncomplete,
        CardFileViewer,          // the read-only viewer of the card's bytes
        CardFileViewerCut,       // %1 bytes shown, %2 bytes in the file
        FileProperties,
        TempListSites,           // first column of the editor's temporary list: sites
        TempListFiles,           // first column of the editor's temporary list: files
        TempListUserName,        // its user-name column
        AlphabetCreatedOn,       // captions of the alphabet's dates and days
        AlphabetExpiresOn,
        AlphabetDaysLeft,
        AlphabetValidity,
        AlphabetElapsed,
        KeyFileHonest,          // what a key file protects, beside its buttons
        KeyFileNotAccepted,     // why a key file is refused
        KeyFileNotWritten,      // %1 the reason
        DictionaryMissing,      // %1 the dictionary file
        DecoysUnavailable,      // %1 why keys cannot be sent
        DecoysNeedX11Window,    // the program's windows are not X11 windows
        SafetyChartHint,        // the program panel's safety chart
        SafetyBarOn,            // written in a bar that is on
        SafetyBarOff,
        BackupNoCards,          // a backup with no ticked card
        BackupPasswordTooShort, // an archive password of 1 to 4 characters
        BackupSameName,         // %1 the file name two ticked cards share
        RestoreReplaceCard,     // %1 the file a restore would replace
        BackupChooseFolder,     // the title of the restore's folder chooser
        BackupChooseCards,      // the title of the card chooser
        BackupCardFilter,       // its filter
        BackupChooseArchive,    // the title of the restore's archive chooser
        BackupArchiveFilter,    // its filter
        BackupColumns,          // the card list's three column captions, separated by '|'
        BackupFeatures,         // the four feature captions, separated by '|'
        BackupDropHint,         // the restore page: archives may be dropped on the window
        BackupYes,              // the summaries' yes and no
        BackupNo,
        BackupFolderNotShown,   // %1 the archive, when no file manager could show its folder
        RestoreFolderNotShown,  // %1 the folder of the restored cards, likewise
        RestoreSkipped,         // %1 the entries of an archive that are not cards, one a line
        RestoreMoreSkipped,     // %1 how many more such entries the list leaves out
        RestoreArchiveKept,     // after RestoreSkipped: the archive asked to be deleted is kept
        RestoreNoCards,         // %1 the archive, which holds no card
        RestoreNoRoom,          // %1 the folder without room for the cards of the archive
        RestoreDamaged,         // %1 the archive, damaged or no ZIP archive
        RestoreFolderNotWritable, // %1 the destination, which cannot be made or written
        BackupDone,             // %1 the archive written, %2 how many cards it holds
        RestoreDone,            // %1 the folder of the restored cards, %2 how many were written
        RestoreDoneKept,        // after RestoreDone: %1 how many cards of the folder were kept
        RestoreNothingReplaced, // %1 the folder: every card of the archive was there and was kept
        RestoreArchiveNotDeleted, // after RestoreNothingReplaced: the archive asked to be deleted is kept
        FilesOutputExists,      // %1 the files an encryption or decryption would replace
        FilesRunStopped,        // a run the user stopped
        FilesFolderRefused,     // %1 a folder no search may take (system, program folder)
        FilesProgramLeftOut,    // %1 the program folder, whose files a list or a run left out
        FilesFileDetails,       // %1 name, %2 folder, %3 size, %4 last change
        FilesPasswordOnce,      // beside the password: read once per run, the same for every file
        DesktopFolderNotMade,    // %1 the folder the desktop file belongs in
        DesktopFileNotRemoved,   // %1 the file
        DesktopProgramPath,      // the program's path cannot stand in a desktop file
        DesktopTypeNotWritten,   // the files of a file type are missing after the write
        DesktopPlaceUnknown,     // the desktop names no folder for a shortcut
        DesktopRefusalSubtitle,  // the refusal dialog: what the program wanted to change
        DesktopRefusalAdvice,    // the refusal dialog: what the user can do
        DesktopRefusalHint,      // %1 the language's "riavviare": the refusal dialog's memo hint
        OptionsAbfaCardIndicator,    // the options' anti-brute-force switches: what they do
        OptionsAbfaKeyFileIndicator,
        OptionsClipboardValuesAlwaysCleared, // what the program does with its values at the end
        OptionsMasterKeyAlwaysEncrypted,     // how the program holds the master key
        OptionsSystemRandom,                 // the test key's source: the system's random source
        OptionsSendToNone,                   // the desktop has no "send to" folder
        OptionsSourcePanel,                  // %1 the files the page writes
        OptionsDesktopGroup,                 // the file types group of the options
        OptionsShortcutPlace,                // where the program's shortcut goes
        OptionsRegisterTypes,                // the buttons that register and remove the file types
        OptionsRemoveTypes,
        ReportListDamaged,       // %1 line number, %2 what is wrong there
        ReportListEmptyLine,
        ReportListNoCaption,
        ReportListUnreadable,    // %1 file, %2 the reason
        ReportListNotAFile,
        ReportListNotWritten,    // %1 the reason
        ReportListLineBreak,
        ReportListUnencodable,   // %1 the character
        ReportListBadCaption,
        ReportListNotEncrypted,  // beside the save dialog: the file is not encrypted
        AutoTypeNoSite,          // the entry has no site or window title
        AutoTypeEntryChanged,    // the entry changed or went while its recipe was played
        AutoTypeDashInText,      // %1 the line number: a text line holding "-"
        HelpPagesMissing,       // %1 the help folder
        HelpContents,           // the help window's contents
        HelpSearch,             // its search field
        HelpNoResults,
        BulletinReady,          // the news tag before the first bulletin
        UpdateQuestionCaption,  // the caption of the question that offers the update
        UpdaterMissing,         // %1 the update program's path
        VersionLineUnreadable,  // %1 the first line of the server's version file, which is not a date
        AboutEdition,           // the about box: program and edition, what it is, the version
        AboutWhat,
        AboutPortable,
        AboutMakers,            // %1 the current year
        AboutTeam,              // its second page
        AboutParts,             // above the list of parts and libraries
        AboutLicences,          // %1 the folder of the licence texts
        LockedToTheHours,       // the lock image's hint: %1 card file, %2 time
        PaperSize,              // the page setup's paper
    };

    static QString Text(Id id);
};
