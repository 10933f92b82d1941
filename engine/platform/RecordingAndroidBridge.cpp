// Recording bridge: every call is kept and logged; answers come from the script or defaults.
#include "engine/platform/RecordingAndroidBridge.h"

#include <memory>

#include "engine/core/Log.h"

namespace Engine {

namespace {

// Answers bridge calls without a Java runtime while keeping a list of them. Each Do method
// describes its call, hands it to Record and then settles the outcome, so a call scripted to fail
// is still listed. Scripts are looked up by class and member name, so they must be set before the
// call they should affect. Where no script applies, the declared type decides the answer. Objects
// are handles of the type below, which also lets instance calls recognise handles of this kind of
// bridge.
class RecordingRef final : public JavaRef {
public:
    using JavaRef::JavaRef;
};

// The signature is not part of the key, so one script covers all overloads of a method.
std::string Key(const std::string& className, const std::string& member) { return className + "." + member; }

// These words begin each recorded text, so changing one changes every call list that is compared
// against them.
const char* KindText(AndroidCall::Kind kind) {
    switch (kind) {
        case AndroidCall::Kind::FindClass:
            return "findClass";
        case AndroidCall::Kind::New:
            return "new";
        case AndroidCall::Kind::GetStatic:
            return "getStatic";
        case AndroidCall::Kind::CallStatic:
            return "callStatic";
        case AndroidCall::Kind::Call:
            return "call";
    }
    return "?";
}

// Arguments are turned into text at the time of the call, so the record holds no handles and keeps
// no Java objects alive.
std::vector<std::string> ArgTexts(const JavaArgs& args) {
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const auto& a : args) texts.push_back(a.ToText());
    return texts;
}

}  // namespace

// Class lookups and field reads return early because they have no argument list. Instance calls
// print the object's label instead of its class, which tells two objects of one type apart.
std::string AndroidCall::ToText() const {
    std::string text = KindText(kind);
    text += ' ';
    switch (kind) {
        case Kind::FindClass:
            return text + className;
        case Kind::GetStatic:
            return text + className + "." + member + " " + signature;
        case Kind::New:
            text += className;
            break;
        case Kind::CallStatic:
            text += className + "." + member;
            break;
        case Kind::Call:
            text += target + "." + member;
            break;
    }
    text += ' ';
    text += signature;
    text += " (";
    // With no arguments the loop adds nothing and the text ends in "()".
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += args[i];
    }
    text += ')';
    return text;
}

// Without this entry a read of SDK_INT would get the default 0. A later SetStaticField for the
// same field replaces it.
RecordingAndroidBridge::RecordingAndroidBridge() {
    SetStaticField("android.os.Build$VERSION", "SDK_INT", JInt(kDefaultSdkInt));
}

// Fields and method results live in separate maps, so a field and a method of the same name can be
// scripted independently.
void RecordingAndroidBridge::SetStaticField(const std::string& className, const std::string& field, JavaValue value) {
    fields_[Key(className, field)] = std::move(value);
}

// The value stays in place and answers every matching call until replaced; a scripted object is
// therefore the same handle, with the same label, each time.
void RecordingAndroidBridge::SetResult(const std::string& className, const std::string& method, JavaValue value) {
    results_[Key(className, method)] = std::move(value);
}

void RecordingAndroidBridge::SetMissingClass(const std::string& className) { missingClasses_.insert(className); }

// The set is shared by methods, constructors and static field reads, so naming a field here makes
// its reads fail too.
void RecordingAndroidBridge::SetThrowing(const std::string& className, const std::string& member) {
    throwing_.insert(Key(className, member));
}

std::vector<std::string> RecordingAndroidBridge::CallTexts() const {
    std::vector<std::string> texts;
    texts.reserve(calls_.size());
    for (const auto& c : calls_) texts.push_back(c.ToText());
    return texts;
}

void RecordingAndroidBridge::Record(AndroidCall call) {
    // Logging comes first because the move on the next line empties the call.
    Log::Info("Android bridge: " + call.ToText());
    calls_.push_back(std::move(call));
}

// One counter serves all types: an Intent made first is "android.content.Intent#1" and a Uri made
// next is "android.net.Uri#2". ClearCalls does not reset it, so numbers keep rising within one
// bridge.
JavaObject RecordingAndroidBridge::MakeObject(const std::string& typeName) {
    return JavaObject(std::make_shared<RecordingRef>(typeName, typeName + "#" + std::to_string(nextObject_++)));
}

// A scripted failure wins over a scripted result for the same key, and the default comes last.
std::optional<JavaValue> RecordingAndroidBridge::Answer(const std::string& className, const std::string& member,
                                                        const std::string& signature, const JniType& resultType) {
    if (throwing_.count(Key(className, member)) != 0) {
        Log::Error("Android bridge: " + Describe(className, member, signature) +
                   " failed: java.lang.RuntimeException: scripted failure");
        return std::nullopt;
    }
    if (auto it = results_.find(Key(className, member)); it != results_.end()) return it->second;
    switch (resultType.code) {
        case 'V':
            // Void success is a filled optional holding null, which callers can tell from the
            // empty optional of a failure.
            return JavaValue();
        case 'Z':
            return JBool(false);
        case 'I':
            return JInt(0);
        case 'J':
            return JLong(0);
        default:
            break;
    }
    // Must come before the object fallback: String is a reference type too and would otherwise be
    // answered with a handle instead of text.
    if (resultType.IsString()) return JString("");
    return JObject(MakeObject(resultType.ClassName()));
}

JavaClass RecordingAndroidBridge::DoFindClass(const std::string& name) {
    AndroidCall call;
    call.kind = AndroidCall::Kind::FindClass;
    call.className = name;
    Record(std::move(call));
    if (missingClasses_.count(name) != 0) {
        Log::Error("Android bridge: class " + name + " not found: java.lang.ClassNotFoundException: " + name);
        return {};
    }
    // A class is labelled with its bare name and takes no number, so looking up classes does not
    // shift the labels of objects.
    return JavaClass(name, std::make_shared<RecordingRef>(name, name));
}

JavaObject RecordingAndroidBridge::DoNew(const JavaClass& cls, const JniSignature& signature, const JavaArgs& args) {
    AndroidCall call;
    call.kind = AndroidCall::Kind::New;
    call.className = cls.Name();
    // The JVM's own name for constructors, and the member name SetThrowing expects for them.
    call.member = "<init>";
    call.signature = signature.text;
    call.args = ArgTexts(args);
    Record(std::move(call));
    if (throwing_.count(Key(cls.Name(), "<init>")) != 0) {
        Log::Error("Android bridge: " + Describe(cls.Name(), "<init>", signature.text) +
                   " failed: java.lang.RuntimeException: scripted failure");
        return {};
    }
    // Constructors do not consult the scripted results; a successful one gives a fresh handle.
    return MakeObject(cls.Name());
}

std::optional<JavaValue> RecordingAndroidBridge::DoGetStaticField(const JavaClass& cls, const std::string& name,
                                                                  const JniType& type) {
    AndroidCall call;
    call.kind = AndroidCall::Kind::GetStatic;
    call.className = cls.Name();
    call.member = name;
    call.signature = type.descriptor;
    Record(std::move(call));
    if (throwing_.count(Key(cls.Name(), name)) != 0) {
        Log::Error("Android bridge: " + Describe(cls.Name(), name, type.descriptor) +
                   " failed: java.lang.NoSuchFieldError: " + name);
        return std::nullopt;
    }
    // Reads look only in the field map, so a value given to SetResult has no effect here.
    if (auto it = fields_.find(Key(cls.Name(), name)); it != fields_.end()) return it->second;
    switch (type.code) {
        case 'Z':
            return JBool(false);
        case 'I':
            return JInt(0);
        case 'J':
            return JLong(0);
        default:
            break;
    }
    if (type.IsString()) return JString("");
    return JObject(MakeObject(type.ClassName()));
}

std::optional<JavaValue> RecordingAndroidBridge::DoCallStatic(const JavaClass& cls, const std::string& method,
                                                              const JniSignature& signature, const JavaArgs& args) {
    AndroidCall call;
    call.kind = AndroidCall::Kind::CallStatic;
    call.className = cls.Name();
    call.member = method;
    call.signature = signature.text;
    call.args = ArgTexts(args);
    Record(std::move(call));
    return Answer(cls.Name(), method, signature.text, signature.result);
}

std::optional<JavaValue> RecordingAndroidBridge::DoCall(const JavaObject& target, const std::string& method,
                                                        const JniSignature& signature, const JavaArgs& args) {
    // An empty handle fails this test as well, since its Ref() is null. The check precedes
    // recording, so a refused call is logged as an error but does not appear in the call list.
    if (dynamic_cast<RecordingRef*>(target.Ref()) == nullptr) {
        Log::Error("Android bridge: " + Describe(target.TypeName(), method, signature.text) +
                   " failed: the object does not belong to this bridge");
        return std::nullopt;
    }
    AndroidCall call;
    call.kind = AndroidCall::Kind::Call;
    // The declared type is the key for scripts, while the label below is what the recorded text
    // shows. An object returned as a supertype is thus scripted under that supertype's name.
    call.className = target.TypeName();
    call.target = target.Label();
    call.member = method;
    call.signature = signature.text;
    call.args = ArgTexts(args);
    Record(std::move(call));
    return Answer(target.TypeName(), method, signature.text, signature.result);
}

}  // namespace Engine
