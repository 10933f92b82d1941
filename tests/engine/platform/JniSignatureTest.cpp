// Parsing of JNI signatures and which values fit which parameter types: the checks that keep a
// malformed call from reaching the JVM.
#include "engine/platform/JniSignature.h"

#include <gtest/gtest.h>

namespace {

using namespace Engine;

// One-letter types follow each other without separators and a class name runs to its semicolon, so
// "(IJLjava/lang/String;Z)I" must split into I, J, Ljava/lang/String; and Z with the result I. A
// leading "[" belongs to the type after it.
TEST(JniSignatureTest, ParsesMethodSignatures) {
    struct Case {
        const char* text;
        std::vector<std::string> parameters;
        std::string result;
    };
    const Case cases[] = {
        {"()V", {}, "V"},
        {"(IJLjava/lang/String;Z)I", {"I", "J", "Ljava/lang/String;", "Z"}, "I"},
        {"(Landroid/content/Context;Ljava/lang/String;Ljava/io/File;)Landroid/net/Uri;",
         {"Landroid/content/Context;", "Ljava/lang/String;", "Ljava/io/File;"},
         "Landroid/net/Uri;"},
        {"([I[[Ljava/lang/String;)[B", {"[I", "[[Ljava/lang/String;"}, "[B"},
        {"(Landroid/os/Build$VERSION;)D", {"Landroid/os/Build$VERSION;"}, "D"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto sig = JniSignature::ParseMethod(c.text, &error);
        // Stops the test here on a failed parse, since the lines below dereference sig.
        ASSERT_TRUE(sig) << c.text << ": " << error;
        std::vector<std::string> parameters;
        for (const auto& p : sig->parameters) parameters.push_back(p.descriptor);
        EXPECT_EQ(parameters, c.parameters) << c.text;
        EXPECT_EQ(sig->result.descriptor, c.result) << c.text;
    }
}

// The cases break different rules: missing parentheses or result, void as a parameter or array
// element, a class name that is unterminated, empty, dotted or has an empty segment, an unknown
// letter, and text after the result.
TEST(JniSignatureTest, RefusesMalformedSignatures) {
    const char* cases[] = {
        "",           "V",
        "(",          "(I",
        "()",         "(V)V",
        "()[V",       "(Ljava/lang/String)V",
        "(L;)V",      "(Ljava.lang.String;)V",
        "(L/java;)V", "(Ljava//String;)V",
        "(X)V",       "()VV",
        "(I)V extra",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(JniSignature::ParseMethod(text, &error)) << text;
        // The string is new for each case, so a message from an earlier refusal cannot satisfy
        // this check.
        EXPECT_FALSE(error.empty()) << text;
    }
    // The length of 22 is given because a string built from the bare literal would end at the NUL
    // and test a different, shorter text.
    std::string withNul("(Ljava/lang/Str\0ing;)V", 22);
    EXPECT_FALSE(JniSignature::ParseMethod(withNul));
    EXPECT_TRUE(JniSignature::ParseField("Lorg/libsdl/app/SDLActivity;"));
    // A field signature is exactly one type that can hold a value, so void and two types in a row
    // are both refused.
    EXPECT_FALSE(JniSignature::ParseField("V"));
    EXPECT_FALSE(JniSignature::ParseField("II"));
}

TEST(JniSignatureTest, NamesAndSupportedTypes) {
    auto sig = JniSignature::ParseMethod("(Landroid/os/Build$VERSION;[IZ)Ljava/lang/String;");
    ASSERT_TRUE(sig);
    // The "$" of a nested class stays in both spellings; only the separators between packages
    // differ.
    EXPECT_EQ(sig->parameters[0].ClassName(), "android.os.Build$VERSION");
    EXPECT_EQ(sig->parameters[0].InternalName(), "android/os/Build$VERSION");
    // An array has no plain class name, so its internal name is the whole descriptor.
    EXPECT_EQ(sig->parameters[1].InternalName(), "[I");
    EXPECT_TRUE(sig->result.IsString());
    for (const char* supported : {"Z", "I", "J", "Ljava/lang/Object;", "[B"})
        EXPECT_TRUE(JniSignature::ParseField(supported)->IsSupported()) << supported;
    // These types still parse, which the unchecked dereference relies on; they are only reported
    // as unsupported. A byte array is supported although a single byte is not.
    for (const char* unsupported : {"B", "C", "S", "F", "D"})
        EXPECT_FALSE(JniSignature::ParseField(unsupported)->IsSupported()) << unsupported;
}

TEST(JniSignatureTest, EachValueFitsOnlyItsOwnTypes) {
    // Dereferences without a check, so each descriptor in the table below must be well formed.
    auto type = [](const char* d) { return *JniSignature::ParseField(d); };
    struct Case {
        JavaValue value;
        const char* descriptor;
        bool fits;
    };
    // There is no widening or narrowing: int 1 does not fit J and long 1 does not fit I. A string
    // also fits the CharSequence and Object it can be assigned to, and null fits class and array
    // types but no primitive.
    const Case cases[] = {
        {JBool(true), "Z", true},
        {JBool(true), "I", false},
        {JInt(1), "I", true},
        {JInt(1), "J", false},
        {JInt(1), "Z", false},
        {JLong(1), "J", true},
        {JLong(1), "I", false},
        {JString("s"), "Ljava/lang/String;", true},
        {JString("s"), "Ljava/lang/CharSequence;", true},
        {JString("s"), "Ljava/lang/Object;", true},
        {JString("s"), "Landroid/net/Uri;", false},
        {JString("s"), "I", false},
        {JNull(), "Landroid/net/Uri;", true},
        {JNull(), "[I", true},
        {JNull(), "I", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JavaValueFits(c.value, type(c.descriptor)), c.fits) << c.value.ToText() << " as " << c.descriptor;
}

}  // namespace
