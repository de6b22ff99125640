#include "meyton_vector_parser.h"

#include "ringfolio_error.h"
#include "services/pdf_streams.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

using Line = std::string_view;

// White space as the line trimming sees it (ISO 8859-1 characters).
bool isTrimSpace(unsigned char c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0;
}

// White space as the rectangle search splits at it.
bool isRunSpace(unsigned char c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0;
}

Line trimmed(Line s)
{
    while (!s.empty() && isTrimSpace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && isTrimSpace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Pieces of a line split at single spaces: two spaces in a row give an empty token, so the
// token count of an oddly spaced operator line differs and the line does not match.
void splitAtSpace(Line line, std::vector<Line> &tokens)
{
    tokens.clear();
    std::size_t from = 0;
    while (true) {
        const std::size_t at = line.find(' ', from);
        if (at == Line::npos) {
            tokens.push_back(line.substr(from));
            return;
        }
        tokens.push_back(line.substr(from, at - from));
        from = at + 1;
    }
}

void splitAtRuns(Line line, std::vector<Line> &tokens)
{
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isRunSpace(static_cast<unsigned char>(line[i])))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isRunSpace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start)
            tokens.push_back(line.substr(start, i - start));
    }
    if (tokens.empty())
        tokens.push_back(Line());
}

// A decimal number as written in a content stream ("12", "-3.5", ".5", "+1", "1e3"); nothing for
// anything else, including infinities and values beyond the double range.
std::optional<double> readNumber(Line token)
{
    token = trimmed(token);
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
        if (!token.empty() && (token.front() == '-' || token.front() == '+'))
            return std::nullopt;
    }
    if (token.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value,
                                           std::chars_format::general);
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The first four tokens as numbers; nothing when any of them is not one.
std::optional<std::array<double, 4>> readFirstFour(const std::vector<Line> &tokens)
{
    std::array<double, 4> v{};
    for (std::size_t k = 0; k < 4; ++k) {
        const auto n = readNumber(tokens[k]);
        if (!n)
            return std::nullopt;
        v[k] = *n;
    }
    return v;
}

// The grouping key of a position: both numbers in fixed notation with one decimal, joined by a
// comma, as C's "%.1f" writes them (minus zero keeps its sign).
std::string positionKey(double x, double y)
{
    std::array<char, 720> buffer{};
    char *p = buffer.data();
    char *const end = buffer.data() + buffer.size();
    p = std::to_chars(p, end, x, std::chars_format::fixed, 1).ptr;
    *p++ = ',';
    p = std::to_chars(p, end, y, std::chars_format::fixed, 1).ptr;
    return std::string(buffer.data(), p);
}

// A line of exactly seven tokens "a b c d e f cm" with b = 0, c = 0 and a = d: a uniform scaling
// with a translation. Yields a. The translation is not looked at here; a line whose e or f cannot
// be read still sets the scale but gives no shot.
std::optional<double> uniformMatrixScale(Line line, std::vector<Line> &tokens)
{
    splitAtSpace(line, tokens);
    if (tokens.size() != 7 || tokens[6] != "cm")
        return std::nullopt;
    const auto numbers = readFirstFour(tokens);
    if (!numbers)
        return std::nullopt;
    const std::array<double, 4> &v = *numbers;
    if (v[1] != 0 || v[2] != 0 || std::fabs(v[0] - v[3]) >= 1e-6)
        return std::nullopt;
    return v[0];
}

// "x y OP" with exactly three tokens.
std::optional<std::pair<double, double>> pointOperator(Line line, std::string_view op,
                                                       std::vector<Line> &tokens)
{
    splitAtSpace(line, tokens);
    if (tokens.size() != 3 || tokens[2] != op)
        return std::nullopt;
    const auto x = readNumber(tokens[0]);
    const auto y = readNumber(tokens[1]);
    if (!x || !y)
        return std::nullopt;
    return std::pair{*x, *y};
}

} // namespace

VectorParseResult MeytonVectorParser::parse(QByteArrayView pdfBytes)
{
    PdfStreams streams(pdfBytes);
    return parse(streams);
}

VectorParseResult MeytonVectorParser::parse(PdfStreams &streams)
{
    const QByteArray stream = extractFirstStream(streams);
    const Lines lines = splitLines(stream);
    if (detectFormat(lines) == PdfFormat::bezierDirect)
        return parseOldFormat(lines);
    const TargetFrame frame = findTargetCenter(lines);
    const double scale = findScaleFactor(lines, frame.startLine);
    return VectorParseResult{extractShots(lines, frame, scale)};
}

QByteArray MeytonVectorParser::extractFirstStream(PdfStreams &streams)
{
    // The first stream that clips (the target frame), else the first that inflates.
    const QByteArray *firstInflated = nullptr;
    for (std::size_t i = 0; const PdfStreams::Stream *stream = streams.at(i); ++i) {
        if (!stream->inflated)
            continue;
        if (stream->inflated->contains("W* n") || stream->inflated->contains("W n"))
            return *stream->inflated;
        if (!firstInflated)
            firstInflated = &*stream->inflated;
    }
    if (firstInflated)
        return *firstInflated;
    throw RingfolioError(QStringLiteral("Meyton: Kein dekomprimierbarer PDF-Stream gefunden"));
}

MeytonVectorParser::Lines MeytonVectorParser::splitLines(const QByteArray &text)
{
    Lines lines;
    const Line all(text.constData(), std::size_t(text.size()));
    std::size_t from = 0;
    while (true) {
        const std::size_t at = all.find('\n', from);
        if (at == Line::npos) {
            lines.push_back(trimmed(all.substr(from)));
            return lines;
        }
        lines.push_back(trimmed(all.substr(from, at - from)));
        from = at + 1;
    }
}

MeytonVectorParser::PdfFormat MeytonVectorParser::detectFormat(const Lines &lines)
{
    std::vector<Line> tokens;
    int count = 0;
    for (const Line line : lines) {
        const auto a = uniformMatrixScale(line, tokens);
        if (a && *a > 0 && *a < 0.5)
            ++count;
    }
    return count <= 10 ? PdfFormat::bezierDirect : PdfFormat::cmMatrix;
}

bool MeytonVectorParser::isClipOp(Line line)
{
    return line == "W n" || line == "W* n";
}

MeytonVectorParser::TargetFrame MeytonVectorParser::findTargetCenter(const Lines &lines)
{
    // Form A, a closed path "m", four "l", optionally "h", then the clipping operator.
    for (std::size_t i = 0; i + 8 < lines.size(); ++i) {
        if (auto frame = findClosedPathFrame(lines, i))
            return *frame;
    }
    // Form B, a square "re" followed by the clipping operator.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (auto frame = findRectangleFrame(lines, i))
            return *frame;
    }
    throw RingfolioError(QStringLiteral("Meyton: Scheiben-BBox nicht gefunden"));
}

std::optional<MeytonVectorParser::TargetFrame> MeytonVectorParser::findClosedPathFrame(const Lines &lines,
                                                                                      std::size_t i)
{
    std::vector<Line> tokens;
    std::array<std::pair<double, double>, 5> corners{};
    const auto first = pointOperator(lines[i], "m", tokens);
    if (!first)
        return std::nullopt;
    corners[0] = *first;
    for (std::size_t k = 1; k <= 4; ++k) {
        const auto corner = pointOperator(lines[i + k], "l", tokens);
        if (!corner)
            return std::nullopt;
        corners[k] = *corner;
    }
    std::size_t clipLine;
    if (lines[i + 5] == "h" && isClipOp(lines[i + 6]))
        clipLine = i + 6;
    else if (isClipOp(lines[i + 5]))
        clipLine = i + 5;
    else
        return std::nullopt;

    double minX = corners[0].first, maxX = minX, minY = corners[0].second, maxY = minY;
    for (const auto &[x, y] : corners) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const double width = maxX - minX;
    const double height = maxY - minY;
    if (!(std::fabs(width - height) < 1 && width > 100))
        return std::nullopt;
    return TargetFrame{(minX + maxX) / 2, (minY + maxY) / 2, clipLine + 1};
}

std::optional<MeytonVectorParser::TargetFrame> MeytonVectorParser::findRectangleFrame(const Lines &lines,
                                                                                     std::size_t i)
{
    std::vector<Line> tokens;
    splitAtRuns(lines[i], tokens);
    if (tokens.size() < 5 || tokens[4] != "re")
        return std::nullopt;
    const auto numbers = readFirstFour(tokens);
    if (!numbers)
        return std::nullopt;
    const std::array<double, 4> &v = *numbers;
    const auto [x, y, w, h] = v;
    if (!(std::fabs(w - h) < 1 && w > 100))
        return std::nullopt;

    std::size_t startLine;
    if (tokens.size() >= 7 && isClipOp(std::string(tokens[5]) + ' ' + std::string(tokens[6])))
        startLine = i + 1;
    else if (isClipOp(lines[i + 1]))
        startLine = i + 2;
    else if (i + 2 < lines.size() && isClipOp(lines[i + 2]))
        startLine = i + 3;
    else
        return std::nullopt;
    return TargetFrame{x + w / 2, y + h / 2, startLine};
}

double MeytonVectorParser::findScaleFactor(const Lines &lines, std::size_t start)
{
    std::vector<Line> tokens;
    for (std::size_t i = start; i < lines.size(); ++i) {
        const auto a = uniformMatrixScale(lines[i], tokens);
        if (a && *a > 0 && *a < 1)
            return *a;
    }
    throw RingfolioError(QStringLiteral("Meyton: Skalierungsfaktor nicht gefunden"));
}

QList<ShotCoordinate> MeytonVectorParser::extractShots(const Lines &lines, const TargetFrame &frame, double scale)
{
    std::vector<Line> tokens;
    std::vector<MatrixEntry> entries;
    for (std::size_t i = frame.startLine; i < lines.size(); ++i) {
        splitAtSpace(lines[i], tokens);
        if (tokens.size() != 7 || tokens[6] != "cm")
            continue;
        const auto a = readNumber(tokens[0]);
        if (!a || std::fabs(*a - scale) > 1e-6)
            continue;
        const auto e = readNumber(tokens[4]);
        const auto f = readNumber(tokens[5]);
        if (!e || !f)
            continue;
        const double dx = *e - frame.centreX;
        const double dy = *f - frame.centreY;
        entries.push_back(MatrixEntry{i, positionKey(dx, dy), dx, dy});
    }
    if (entries.empty())
        throw RingfolioError(QStringLiteral("Meyton: Keine cm-Einträge gefunden"));

    std::unordered_map<std::string, int> counts;
    for (const MatrixEntry &entry : entries)
        ++counts[entry.key];

    // Every shot marker is drawn the same number of times; elements at the target centre (the
    // rings) never decide that number.
    int perPosition = 999;
    for (const auto &[key, count] : counts) {
        const std::size_t comma = key.find(',');
        const auto kx = readNumber(Line(key).substr(0, comma));
        const auto ky = readNumber(Line(key).substr(comma + 1));
        const bool atCentre = kx && ky && std::fabs(*kx) < 0.5 && std::fabs(*ky) < 0.5;
        if (!atCentre)
            perPosition = std::min(perPosition, count);
    }

    QList<ShotCoordinate> shots;
    std::unordered_set<std::string> taken;
    for (const MatrixEntry &entry : entries) {
        if (std::fabs(entry.dx) < 0.5 && std::fabs(entry.dy) < 0.5)
            continue;
        if (counts[entry.key] != perPosition || !taken.insert(entry.key).second)
            continue;
        shots.append(ShotCoordinate{entry.dx / scale, -entry.dy / scale});
    }
    return shots;
}

VectorParseResult MeytonVectorParser::parseOldFormat(const Lines &lines)
{
    const TargetFrame frame = findTargetCenter(lines);
    const std::vector<Circle> circles = extractAllCircleCenters(lines);
    double unit = findGlobalScale(lines) * 25.4 / 72 * 100;

    std::vector<const Circle *> kept;
    std::vector<std::string> keys;
    std::unordered_map<std::string, int> counts;
    for (const Circle &circle : circles) {
        const double dx = circle.x - frame.centreX;
        const double dy = circle.y - frame.centreY;
        const double distance = sqrt(dx * dx + dy * dy);
        if (distance > 5 && distance < 8000 / unit) {
            kept.push_back(&circle);
            keys.push_back(positionKey(circle.x, circle.y));
            ++counts[keys.back()];
        }
    }

    // A shot is drawn twice (filled, then outlined); rings and other circles are drawn once.
    std::vector<const Circle *> shotCircles;
    std::unordered_set<std::string> taken;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (counts[keys[k]] == 2 && taken.insert(keys[k]).second)
            shotCircles.push_back(kept[k]);
    }

    VectorParseResult result;
    if (shotCircles.empty())
        return result;
    double radiusSum = 0;
    for (const Circle *circle : shotCircles)
        radiusSum += circle->radius;
    const double meanRadius = radiusSum / double(shotCircles.size());
    // Circles without extent cannot give the size of a pellet; such a drawing has no usable shots.
    if (!(meanRadius > 0))
        return result;
    // The drawn shot disc has the radius of a 4.5 mm pellet: 225 hundredths of a millimetre.
    unit = 225 / meanRadius;
    for (const Circle *circle : shotCircles)
        result.shots.append(ShotCoordinate{(circle->x - frame.centreX) * unit, (circle->y - frame.centreY) * unit});
    return result;
}

std::vector<MeytonVectorParser::Circle> MeytonVectorParser::extractAllCircleCenters(const Lines &lines)
{
    std::vector<Line> tokens;
    std::vector<Circle> circles;
    for (std::size_t i = 0; i + 5 < lines.size(); ++i) {
        splitAtSpace(lines[i], tokens);
        if (tokens.size() != 3 || tokens[2] != "m")
            continue;
        std::array<std::pair<double, double>, 4> ends{};
        std::size_t count = 0;
        bool readable = true;
        for (std::size_t k = 1; k <= 4; ++k) {
            splitAtSpace(lines[i + k], tokens);
            if (tokens.size() < 7 || tokens.back() != "c")
                break;
            const auto x = readNumber(tokens[tokens.size() - 3]);
            const auto y = readNumber(tokens[tokens.size() - 2]);
            if (!x || !y) {
                readable = false;
                break;
            }
            ends[count++] = {*x, *y};
        }
        if (!readable || count != 4)
            continue;
        // The ends of the first and the third curve lie opposite each other on the circle.
        const auto [x0, y0] = ends[0];
        const auto [x2, y2] = ends[2];
        const double dx = x2 - x0;
        const double dy = y2 - y0;
        circles.push_back(Circle{i, (x0 + x2) / 2, (y0 + y2) / 2, sqrt(dx * dx + dy * dy) / 2});
    }
    return circles;
}

double MeytonVectorParser::findGlobalScale(const Lines &lines)
{
    std::vector<Line> tokens;
    for (const Line line : lines) {
        const auto a = uniformMatrixScale(line, tokens);
        if (a && *a > 0 && *a < 0.5)
            return *a;
    }
    return 0.1;
}

double MeytonVectorParser::sqrt(double n)
{
    if (!(n > 0))
        return 0;
    double x = n;
    double y = 1;
    while (x - y > 1e-6) {
        const double next = (x + y) / 2;
        // With large n the two estimates can end up a few units in the last place apart, more
        // than the tolerance, and stop moving; the estimate is then as good as it gets.
        if (next == x)
            break;
        x = next;
        y = n / x;
    }
    return x;
}
