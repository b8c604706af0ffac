// Host classes of the method model: DDMethod and DDCharArray.
// Every interface member is one host call; the C++ accessors are for tests and tools and make none.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/methods.h"
#include "hostlib/item_base.h"

namespace hostlib {

// Registers DDMethod and DDCharArray with the platform's class registry.
void registerMethodClasses();

class DDMethod final : public ItemBase<DDMethod, IDDMethod, DDItemKind_Method> {
public:
    static constexpr const char* className = "DDMethod";

    HRESULT put_Label(BSTR Label) override;
    HRESULT put_Help(BSTR Help) override;
    HRESULT put_Validity(VARIANT_BOOL Validity) override;

    const std::optional<Bstr>& label() const { return label_; }
    const std::optional<Bstr>& help() const { return help_; }
    std::optional<bool> validity() const { return validity_; }

private:
    std::optional<Bstr> label_;
    std::optional<Bstr> help_;
    std::optional<bool> validity_;
};

// A character-array local: Length elements, element i the low byte of character i of the text
// (0 past its end). Text reads back the whole text last set.
class DDCharArray final : public HostObject<DDCharArray, IDDCharArray> {
public:
    static constexpr const char* className = "DDCharArray";

    HRESULT put_Length(LONG Length) override;
    HRESULT get_Text(BSTR* result) override;
    HRESULT put_Text(BSTR Text) override;
    HRESULT get_Item(LONG Index, BYTE* result) override;

    LONG length() const { return length_; }
    const std::u16string& text() const { return text_; }
    // Element i, or 0 outside the array.
    BYTE element(LONG i) const;
    // Fills the elements from bytes (the rest 0), as the runtime does with a status array.
    void fill(const std::vector<BYTE>& bytes);

private:
    LONG length_ = 0;
    std::u16string text_;
};

}  // namespace hostlib
