#include "support/bounded_string.h"

namespace syscheck {
namespace {

constexpr std::uint32_t kMaxCountLimit = MaxStringChars - 1;

bool IsValidCapacity(std::uint32_t capacity) {
  return capacity >= 1 && capacity <= MaxStringChars;
}

// The shared copy loop. `remaining` is at least 1. The full test follows each
// stored unit, before the next source unit is looked at, so a source exactly
// as long as the remaining room is cut by one unit: its NUL needs a slot too.
HRESULT BoundedCopyCore(WideChar* position, std::uint32_t remaining,
                        const WideChar* source, std::uint32_t count_limit) {
  while (count_limit != 0 && *source != u'\0') {
    *position = *source;
    ++position;
    ++source;
    --remaining;
    --count_limit;
    if (remaining == 0) {
      position[-1] = u'\0';
      return E_INSUFFICIENT_BUFFER;
    }
  }
  *position = u'\0';
  return S_OK;
}

// Writes units into [begin, begin + limit) and never past it. Tracks the
// formatting step's count: the units the full text needs, or a failure.
class LimitedWriter {
 public:
  LimitedWriter(WideChar* begin, std::uint32_t limit)
      : begin_(begin), limit_(limit) {}

  // False once the limit is reached: the text is longer than the room.
  bool Put(WideChar unit) {
    if (written_ == limit_) {
      return false;
    }
    begin_[written_++] = unit;
    return true;
  }

  bool PutText(const WideChar* text) {
    for (; *text != u'\0'; ++text) {
      if (!Put(*text)) {
        return false;
      }
    }
    return true;
  }

  bool PutNumber(std::int32_t value) {
    // The magnitude in unsigned arithmetic, so the most negative value needs
    // no special case.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
      if (!Put(u'-')) {
        return false;
      }
      magnitude = 0u - magnitude;
    }
    WideChar digits[10];
    int count = 0;
    do {
      digits[count++] = static_cast<WideChar>(u'0' + magnitude % 10u);
      magnitude /= 10u;
    } while (magnitude != 0);
    while (count > 0) {
      if (!Put(digits[--count])) {
        return false;
      }
    }
    return true;
  }

  std::uint32_t written() const { return written_; }

  // Terminates what was written when there is room for the NUL.
  void TerminateIfRoom() {
    if (written_ < limit_) {
      begin_[written_] = u'\0';
    }
  }

 private:
  WideChar* begin_;
  std::uint32_t limit_;
  std::uint32_t written_ = 0;
};

enum class FormatOutcome { kComplete, kTruncated, kMalformed };

FormatOutcome FormatInto(LimitedWriter& writer, const WideChar* format,
                         std::initializer_list<FormatValue> values) {
  const FormatValue* next = values.begin();
  for (const WideChar* p = format; *p != u'\0'; ++p) {
    if (*p != u'%') {
      if (!writer.Put(*p)) {
        return FormatOutcome::kTruncated;
      }
      continue;
    }
    ++p;
    const bool is_number = *p == u'd';
    const bool is_text = *p == u's';
    if ((!is_number && !is_text) || next == values.end()) {
      return FormatOutcome::kMalformed;
    }
    const FormatValue& value = *next++;
    bool fits = false;
    if (is_number && value.kind == FormatValue::Kind::kNumber) {
      fits = writer.PutNumber(value.number);
    } else if (is_text && value.kind == FormatValue::Kind::kText &&
               value.text != nullptr) {
      fits = writer.PutText(value.text);
    } else {
      return FormatOutcome::kMalformed;
    }
    if (!fits) {
      return FormatOutcome::kTruncated;
    }
  }
  return next == values.end() ? FormatOutcome::kComplete
                              : FormatOutcome::kMalformed;
}

}  // namespace

HRESULT BoundedLength(const WideChar* text, std::uint32_t capacity,
                      std::uint32_t* length) {
  if (length != nullptr) {
    *length = 0;
  }
  if (text == nullptr || !IsValidCapacity(capacity)) {
    return E_INVALIDARG;
  }
  for (std::uint32_t i = 0; i < capacity; ++i) {
    if (text[i] == u'\0') {
      if (length != nullptr) {
        *length = i;
      }
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

HRESULT BoundedCopyN(WideChar* destination, std::uint32_t capacity,
                     const WideChar* source, std::uint32_t count_limit) {
  if (!IsValidCapacity(capacity)) {
    return E_INVALIDARG;
  }
  if (count_limit > kMaxCountLimit) {
    destination[0] = u'\0';
    return E_INVALIDARG;
  }
  return BoundedCopyCore(destination, capacity, source, count_limit);
}

HRESULT BoundedAppend(WideChar* destination, std::uint32_t capacity,
                      const WideChar* source) {
  std::uint32_t length = 0;
  if (Failed(BoundedLength(destination, capacity, &length))) {
    return E_INVALIDARG;
  }
  return BoundedCopyCore(destination + length, capacity - length, source,
                         MaxStringChars);
}

HRESULT BoundedFormat(WideChar* destination, std::uint32_t capacity,
                      const WideChar* format,
                      std::initializer_list<FormatValue> values) {
  if (!IsValidCapacity(capacity)) {
    return E_INVALIDARG;
  }
  const std::uint32_t limit = capacity - 1;
  LimitedWriter writer(destination, limit);
  const FormatOutcome outcome = FormatInto(writer, format, values);
  if (outcome != FormatOutcome::kComplete) {
    // A malformed format leaves a terminated prefix rather than whatever
    // the buffer held before.
    writer.TerminateIfRoom();
    destination[limit] = u'\0';
    return E_INSUFFICIENT_BUFFER;
  }
  // A text of exactly `limit` units has its NUL in the last slot.
  destination[writer.written()] = u'\0';
  return S_OK;
}

}  // namespace syscheck
