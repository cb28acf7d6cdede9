// RapidJSON, as every program of the project must include it. The installed 1.1.0 grows its
// internal stacks with pointer arithmetic on a null pointer (the first push of every reader,
// writer and string buffer), which is undefined behaviour that UBSan reports. This header
// gives the stack over the default allocator a definition without it, before any RapidJSON
// type is instantiated. Include it in place of the rapidjson headers.
#pragma once

#include <rapidjson/allocators.h>
#include <rapidjson/internal/stack.h>

#include <cstddef>

RAPIDJSON_NAMESPACE_BEGIN
namespace internal {

// The same interface and growth as the library's stack; sizes are compared, never pointers
// offset, while the stack has no storage yet.
template <>
class Stack<CrtAllocator> {
  public:
    Stack(CrtAllocator* allocator, std::size_t capacity)
        : allocator_(allocator), initialCapacity_(capacity) {}
    Stack(Stack&& o) noexcept { take(o); }
    Stack& operator=(Stack&& o) noexcept {
        if (&o != this) {
            destroy();
            take(o);
        }
        return *this;
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;
    ~Stack() { destroy(); }

    void Swap(Stack& o) noexcept {
        internal::Swap(allocator_, o.allocator_);
        internal::Swap(ownAllocator_, o.ownAllocator_);
        internal::Swap(stack_, o.stack_);
        internal::Swap(stackTop_, o.stackTop_);
        internal::Swap(stackEnd_, o.stackEnd_);
        internal::Swap(initialCapacity_, o.initialCapacity_);
    }
    void Clear() { stackTop_ = stack_; }
    void ShrinkToFit() {
        if (Empty()) {
            CrtAllocator::Free(stack_);
            stack_ = stackTop_ = stackEnd_ = nullptr;
        } else {
            resize(GetSize());
        }
    }

    template <typename T>
    void Reserve(std::size_t count = 1) {
        if (static_cast<std::size_t>(stackEnd_ - stackTop_) < sizeof(T) * count) expand<T>(count);
    }
    template <typename T>
    T* Push(std::size_t count = 1) {
        Reserve<T>(count);
        return PushUnsafe<T>(count);
    }
    template <typename T>
    T* PushUnsafe(std::size_t count = 1) {
        RAPIDJSON_ASSERT(static_cast<std::size_t>(stackEnd_ - stackTop_) >= sizeof(T) * count);
        T* at = reinterpret_cast<T*>(stackTop_);
        if (count) stackTop_ += sizeof(T) * count;
        return at;
    }
    template <typename T>
    T* Pop(std::size_t count) {
        RAPIDJSON_ASSERT(GetSize() >= count * sizeof(T));
        if (count) stackTop_ -= count * sizeof(T);
        return reinterpret_cast<T*>(stackTop_);
    }
    template <typename T>
    T* Top() {
        RAPIDJSON_ASSERT(GetSize() >= sizeof(T));
        return reinterpret_cast<T*>(stackTop_ - sizeof(T));
    }
    template <typename T>
    const T* Top() const {
        RAPIDJSON_ASSERT(GetSize() >= sizeof(T));
        return reinterpret_cast<const T*>(stackTop_ - sizeof(T));
    }
    template <typename T>
    T* End() {
        return reinterpret_cast<T*>(stackTop_);
    }
    template <typename T>
    const T* End() const {
        return reinterpret_cast<const T*>(stackTop_);
    }
    template <typename T>
    T* Bottom() {
        return reinterpret_cast<T*>(stack_);
    }
    template <typename T>
    const T* Bottom() const {
        return reinterpret_cast<const T*>(stack_);
    }

    bool HasAllocator() const { return allocator_ != nullptr; }
    CrtAllocator& GetAllocator() {
        RAPIDJSON_ASSERT(allocator_);
        return *allocator_;
    }
    bool Empty() const { return stackTop_ == stack_; }
    std::size_t GetSize() const { return static_cast<std::size_t>(stackTop_ - stack_); }
    std::size_t GetCapacity() const { return static_cast<std::size_t>(stackEnd_ - stack_); }

  private:
    template <typename T>
    void expand(std::size_t count) {
        std::size_t capacity;
        if (!stack_) {
            if (!allocator_) ownAllocator_ = allocator_ = RAPIDJSON_NEW(CrtAllocator());
            capacity = initialCapacity_;
        } else {
            capacity = GetCapacity() + (GetCapacity() + 1) / 2;
        }
        std::size_t needed = GetSize() + sizeof(T) * count;
        resize(capacity < needed ? needed : capacity);
    }
    void resize(std::size_t capacity) {
        const std::size_t size = GetSize();
        stack_ = static_cast<char*>(allocator_->Realloc(stack_, GetCapacity(), capacity));
        stackTop_ = stack_ + size;
        stackEnd_ = stack_ + capacity;
    }
    void destroy() {
        CrtAllocator::Free(stack_);
        RAPIDJSON_DELETE(ownAllocator_);
    }
    void take(Stack& o) {
        allocator_ = o.allocator_;
        ownAllocator_ = o.ownAllocator_;
        stack_ = o.stack_;
        stackTop_ = o.stackTop_;
        stackEnd_ = o.stackEnd_;
        initialCapacity_ = o.initialCapacity_;
        o.allocator_ = o.ownAllocator_ = nullptr;
        o.stack_ = o.stackTop_ = o.stackEnd_ = nullptr;
        o.initialCapacity_ = 0;
    }

    CrtAllocator* allocator_ = nullptr;
    CrtAllocator* ownAllocator_ = nullptr;
    char* stack_ = nullptr;
    char* stackTop_ = nullptr;
    char* stackEnd_ = nullptr;
    std::size_t initialCapacity_ = 0;
};

}  // namespace internal
RAPIDJSON_NAMESPACE_END

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace rapidjsonfix {

// Hands a number the reader passed as text to the handler, read exactly: integers that fit 64
// bits as integers, the rest correctly rounded, as std::from_chars reads them.
template <class Handler>
bool exactNumber(Handler& h, const char* s, rapidjson::SizeType n) {
    const std::string_view v(s, n);
    const char* end = s + n;
    if (v.find_first_of(".eE") == std::string_view::npos) {
        std::int64_t i = 0;
        if (auto r = std::from_chars(s, end, i); r.ec == std::errc() && r.ptr == end)
            return h.Int64(i);
        std::uint64_t u = 0;
        if (auto r = std::from_chars(s, end, u); r.ec == std::errc() && r.ptr == end)
            return h.Uint64(u);
    }
    double x = 0;
    auto r = std::from_chars(s, end, x);
    return r.ec == std::errc() && r.ptr == end && h.Double(x);
}

// Parses size bytes of text into doc with the reader's flags, reading every number exactly
// (correctly rounded, as std::from_chars reads it). RapidJSON's own exact reading
// (kParseFullPrecisionFlag) normalises a zero mantissa with clz(0), undefined behaviour, for a
// number such as 0e148. Integers that fit 64 bits stay integers; a number too large for a
// double is a parse error, as the library's own reading makes it.
template <unsigned Flags>
rapidjson::ParseResult parseExactNumbers(rapidjson::Document& doc, const char* text,
                                         std::size_t size) {
    struct Numbers {
        rapidjson::Document& d;
        bool Null() { return d.Null(); }
        bool Bool(bool b) { return d.Bool(b); }
        bool Int(int i) { return d.Int(i); }
        bool Uint(unsigned u) { return d.Uint(u); }
        bool Int64(std::int64_t i) { return d.Int64(i); }
        bool Uint64(std::uint64_t u) { return d.Uint64(u); }
        bool Double(double x) { return d.Double(x); }
        bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return exactNumber(d, s, n); }
        bool String(const char* s, rapidjson::SizeType n, bool copy) {
            return d.String(s, n, copy);
        }
        bool StartObject() { return d.StartObject(); }
        bool Key(const char* s, rapidjson::SizeType n, bool copy) { return d.Key(s, n, copy); }
        bool EndObject(rapidjson::SizeType members) { return d.EndObject(members); }
        bool StartArray() { return d.StartArray(); }
        bool EndArray(rapidjson::SizeType elements) { return d.EndArray(elements); }
    };
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::MemoryStream bytes(text, size);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
        rapidjson::Reader reader;
        Numbers numbers{target};
        result = reader.Parse<Flags | rapidjson::kParseNumbersAsStringsFlag>(in, numbers);
        return !result.IsError();
    };
    doc.Populate(generate);
    return result;
}

}  // namespace rapidjsonfix
