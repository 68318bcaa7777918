/*
 * Keeps a rotating tip of the day in a text file of sections and key=value lines. Parse splits the
 * lines into the [Tips] values, in file order, and the first TipIndex line of [TipIndex]. Step
 * reads the file, moves the stored position, rewrites only that line (or appends a new section)
 * and returns the tip. TipOfTheDay runs Ensure before every step, so a missing or unreadable file
 * is rebuilt from the built-in tips. Its steppedForward_ flag lets Previous run only once after
 * each forward step.
 */
#include "app/tipsfile.h"

#include "foundation/textfile.h"

#include <QFileInfo>

namespace {

const char* const kTipsSection = "[Tips]";
const char* const kIndexSection = "[TipIndex]";
const char* const kIndexKey = "TipIndex";

// Only a trimmed line that both starts with '[' and ends with ']' counts as a header, so "[Tips"
// is read as an ordinary line.
bool IsSection(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

// The values of section [Tips] in file order, and the line and value of the stored index.
struct Parsed {
    QStringList tips;
    int indexLine = -1;
    int index = 0;
};

// Section and key names match in any case. Lines before the first header, lines without '=' and
// lines with an empty key are skipped. Tip keys are never read: the order of the lines alone sets
// the positions, so a file starting with "7=..." has that tip at position 0.
Parsed Parse(const QStringList& lines)
{
    Parsed p;
    QString section;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (IsSection(line)) {
            section = line.trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        if (section.compare(QLatin1String(kTipsSection), Qt::CaseInsensitive) == 0) {
            p.tips << value;
        } else if (section.compare(QLatin1String(kIndexSection), Qt::CaseInsensitive) == 0 && p.indexLine < 0
                   && key.compare(QLatin1String(kIndexKey), Qt::CaseInsensitive) == 0) {
            p.indexLine = i;
            bool ok = false;
            const int n = value.toInt(&ok);
            // A value that is not a number, such as "x", reads as position 0.
            p.index = ok ? n : 0;
        }
    }
    return p;
}

} // namespace

const QStringList& TipsFile::BuiltInTips()
{
    static const QStringList tips = {
        QStringLiteral("Norvella cifra ogni scheda con la sua chiave master: senza la chiave il file non si apre, nemmeno con Norvella."),
        QStringLiteral("Le password delle voci restano cifrate in memoria con una chiave di sessione, rinnovata durante il lavoro."),
        QStringLiteral("La digitazione protetta tiene cifrato il testo dei campi password mentre lo scrivete."),
        QStringLiteral("In modalità anti-keylogger i campi password mescolano alla digitazione tasti esca che confondono chi registra la tastiera (sessioni X11)."),
        QStringLiteral("I tasti esca tornano al campo attraverso il server X e Norvella li scarta: nel campo resta solo ciò che avete digitato."),
        QStringLiteral("Le griglie di caratteri virtuali permettono di comporre la password con il mouse, senza usare la tastiera."),
        QStringLiteral("I caratteri delle griglie virtuali cambiano posto a ogni apertura: la posizione dei clic non rivela la password."),
        QStringLiteral("I cicli di chiave rallentano ogni tentativo di indovinare la chiave master: potete aumentarli nella finestra Parametri."),
        QStringLiteral("Più cicli di chiave rendono l'apertura appena più lenta per voi e molto più lenta per chi prova migliaia di chiavi."),
        QStringLiteral("Un file chiave (.srd) conserva una password cifrata: tenetelo in una cartella che solo voi potete leggere."),
        QStringLiteral("Un file chiave è legato al percorso in cui è stato creato: copiato altrove non restituisce la password."),
        QStringLiteral("Il generatore di password attinge alla sorgente casuale del sistema: le password generate non seguono schemi."),
        QStringLiteral("Il generatore può escludere i caratteri vicini sulla tastiera o nell'alfabeto, che rendono una password più facile da indovinare."),
        QStringLiteral("Una password che usa tutti e cinque i gruppi di caratteri è molto più difficile da indovinare."),
        QStringLiteral("L'indicatore di robustezza valuta la password mentre la scrivete e controlla che non sia una parola del dizionario."),
        QStringLiteral("I dizionari italiano, inglese e latino segnalano le password che sono parole comuni."),
        QStringLiteral("Una password copiata negli appunti viene cancellata dopo i secondi scelti nelle opzioni."),
        QStringLiteral("Norvella non copia mai una password nella selezione primaria di X11: solo negli appunti, e per poco tempo."),
        QStringLiteral("Dopo i minuti di inattività scelti nelle opzioni la scheda si blocca: per riaprirla serve di nuovo la chiave master."),
        QStringLiteral("La scheda può bloccarsi anche quando riducete Norvella a icona: attivatelo nelle opzioni."),
        QStringLiteral("La finestra Analisi password mostra i caratteri ripetuti e quelli in sequenza della password scelta."),
        QStringLiteral("La finestra Sicurezza archivio valuta tutte le password della scheda e mostra le più deboli."),
        QStringLiteral("Date una scadenza alle password importanti: Norvella segnala quelle in scadenza e quelle scadute."),
        QStringLiteral("L'alfabeto personale permette di stampare la scheda in modo protetto: il foglio si legge solo con il vostro alfabeto."),
        QStringLiteral("Norvella è portatile: tutto ciò che conserva sta nella sua cartella, che potete copiare su una chiavetta."),
        QStringLiteral("Le schede nuove vengono salvate nella cartella Schede accanto al programma."),
        QStringLiteral("Ogni file viene scritto per intero in un file temporaneo e poi sostituito: un'interruzione lascia intatta la versione precedente."),
        QStringLiteral("Il testo in chiaro della scheda non viene mai scritto su disco: la scheda si cifra e si decifra in memoria."),
        QStringLiteral("Per la scheda potete scegliere fra tre cifrari: Rijndael (AES), Twofish e Blowfish."),
        QStringLiteral("La cifratura dei file protegge con una password documenti di ogni tipo, non solo le schede."),
        QStringLiteral("Il backup raccoglie le schede in un archivio ZIP protetto da password."),
        QStringLiteral("La protezione anti-forza bruta rende più lenta la prova ripetuta di chiavi sulla scheda e sui file chiave."),
        QStringLiteral("Il pannello di sicurezza delle finestre password mostra quali protezioni sono attive."),
        QStringLiteral("Una chiave master lunga, fatta di parole slegate tra loro, si ricorda facilmente ed è difficile da indovinare."),
        QStringLiteral("Non usate la stessa password per siti diversi: il generatore ne crea una nuova in un attimo."),
        QStringLiteral("Il programma di aggiornamento installa soltanto pacchetti con una firma valida."),
        QStringLiteral("Il bollettino del pannello di Norvella riporta le novità del progetto; gli avvisi recenti sono segnati come Nuovo."),
        QStringLiteral("La ricerca raccoglie le voci trovate in un gruppo temporaneo che non viene mai salvato nella scheda."),
        QStringLiteral("Mentre è aperto, Norvella non lascia file core e non si lascia esaminare da altri programmi."),
        QStringLiteral("Se l'opzione è attiva, alla chiusura di Norvella gli appunti con una password copiata vengono svuotati."),
        QStringLiteral("La guida (F1) spiega ogni finestra di Norvella e le protezioni che offre."),
    };
    return tips;
}

// Keys run from 0 to 40 and the index starts at 0, so the first Next on a fresh file returns
// tips.at(1), the second built-in tip.
QStringList TipsFile::BuiltInLines()
{
    QStringList lines{QLatin1String(kTipsSection)};
    const QStringList& tips = BuiltInTips();
    for (int i = 0; i < tips.size(); ++i)
        lines << QStringLiteral("%1=%2").arg(i).arg(tips.at(i));
    lines << QLatin1String(kIndexSection) << QStringLiteral("TipIndex=0");
    return lines;
}

// The file is read only to learn whether it can be read. Its contents are not checked, so a
// readable file with no [Tips] section stays, and every step then returns an empty tip.
bool TipsFile::Ensure() const
{
    bool readable = false;
    if (QFileInfo(path_).isFile())
        TextFile::ReadLines(path_, &readable);
    if (readable)
        return true;
    // A path that exists but is not a file skips the read and goes straight to the write, which
    // then decides the result.
    return TextFile::WriteLines(path_, BuiltInLines());
}

// With 41 tips: a stored 40 plus 1 gives 41, which wraps to 0. A stored 1 or 0 minus 1 gives 1, so
// going back never reaches 0 and never wraps to the end. A stored 5 minus 1 gives 4. With no tips,
// every position becomes 0 and the tip is empty.
QString TipsFile::Step(int delta) const
{
    bool ok = false;
    QStringList lines = TextFile::ReadLines(path_, &ok);
    // An unreadable file gives an empty tip and leaves the file as it was.
    if (!ok)
        return QString();
    const Parsed p = Parse(lines);
    int position = p.index + delta;
    if (delta < 0 && position <= 0)
        position = 1;
    if (position >= p.tips.size())
        position = 0;
    const QString tip = position >= 0 && position < p.tips.size() ? p.tips.at(position) : QString();
    // The whole line is replaced by "TipIndex=N", so any other spacing or key case in it is lost.
    const QString indexLine = QStringLiteral("%1=%2").arg(QLatin1String(kIndexKey)).arg(position);
    if (p.indexLine >= 0)
        lines[p.indexLine] = indexLine;
    else
        lines << QLatin1String(kIndexSection) << indexLine;
    (void)TextFile::WriteLines(path_, lines); // a folder that cannot be written still shows the tip
    return tip;
}

QString TipsFile::Next() const
{
    return Step(+1);
}

QString TipsFile::Previous() const
{
    return Step(-1);
}

// The file name is appended with no separator, so programFolder must already end in one.
TipOfTheDay::TipOfTheDay(QString programFolder)
    : file_(programFolder + QLatin1String(TipsFile::kFileName))
{
}

// steppedForward_ stays false, so Previous just after a start does nothing. The result of Ensure
// is ignored: if the file can be neither read nor written, Next returns an empty tip.
QString TipOfTheDay::First()
{
    file_.Ensure();
    return file_.Next();
}

QString TipOfTheDay::Next()
{
    steppedForward_ = true;
    file_.Ensure();
    return file_.Next();
}

// Clearing the flag makes a second Previous in a row return false until Next is called again.
bool TipOfTheDay::Previous(QString& tip)
{
    if (!steppedForward_)
        return false;
    file_.Ensure();
    tip = file_.Previous();
    steppedForward_ = false;
    return true;
}
