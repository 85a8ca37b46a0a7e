// A script engine that hands every call on to another: a registration that must go through the
// engine interface (the array add-on's RegisterScriptArray) is given one of these, and a subclass
// overrides the calls it answers in its own way. It lives only as long as that registration; the
// objects the calls make belong to the engine behind it.
//
//     struct renamed_t : zanScriptEngineForward { int RegisterObjectMethod(...) override; };
//     renamed_t forward(engine);
//     AngelScript::RegisterScriptArray(&forward, true);
//
// The library's interface as the Debian add-on was built, inside the namespace AngelScript: only
// files that include the add-on's own headers (AS_DEBIAN_LIB) include this one.
#pragma once

#ifndef AS_DEBIAN_LIB
#error "scriptEngineForward.h is for files that see the library as the add-on was built (AS_DEBIAN_LIB)"
#endif

#include <angelscript.h>

// Wraps a script engine in an object with the same interface, so code that registers through an
// engine pointer can be observed or altered call by call. A call enters through the library's
// virtual interface, reaches a subclass's override if there is one, and otherwise goes with its
// arguments unchanged to the wrapped engine, whose result comes straight back. The stored pointer
// is the only state here; types, modules, settings and reference counts live in the wrapped
// engine. Objects obtained through the wrapper know only that engine, so calls they make on it
// later bypass the overrides.
class zanScriptEngineForward : public AngelScript::asIScriptEngine {
  public:
    // Stores the pointer without taking a reference. It must not be null, since each forwarded
    // call dereferences it unchecked, and the engine must outlive this object. In the initializer
    // the outer name is the member, the inner one the parameter.
    explicit zanScriptEngineForward(AngelScript::asIScriptEngine *engine) : engine(engine) {}
    // Releases nothing, matching the constructor: the engine goes on living with everything
    // registered through this object.
    ~zanScriptEngineForward() override = default;
    // Copying a subclass through this base would slice off its overrides and leave a plain
    // forwarder.
    zanScriptEngineForward(const zanScriptEngineForward &) = delete;
    zanScriptEngineForward &operator=(const zanScriptEngineForward &) = delete;

    // The way past the overrides: a subclass or its user can talk to the wrapped engine directly.
    // The pointer is borrowed, with no reference added for the caller.
    AngelScript::asIScriptEngine *Engine() const { return engine; }

    // Counts references to the wrapped engine, not to this object, so holding one does not keep
    // the forwarder alive.
    int AddRef() const override { return engine->AddRef(); }
    // Giving up the last reference destroys the wrapped engine and leaves the pointer here
    // dangling; no forwarded call may follow.
    int Release() const override { return engine->Release(); }
    int ShutDownAndRelease() override { return engine->ShutDownAndRelease(); }
    // Changes the wrapped engine itself, so the setting stays in force after this object is gone.
    int SetEngineProperty(asEEngineProp property, asPWORD value) override {
        return engine->SetEngineProperty(property, value);
    }
    asPWORD GetEngineProperty(asEEngineProp property) const override {
        return engine->GetEngineProperty(property);
    }
    // Replaces the callback of the wrapped engine, not one local to the forwarder. The object
    // passed with it must therefore live as long as the callback stays set, not just as long as
    // the registration.
    int SetMessageCallback(const asSFuncPtr &callback, void *obj, asDWORD callConv) override {
        return engine->SetMessageCallback(callback, obj, callConv);
    }
    int ClearMessageCallback() override { return engine->ClearMessageCallback(); }
    int WriteMessage(const char *section, int row, int col, asEMsgType type, const char *message) override {
        return engine->WriteMessage(section, row, col, type, message);
    }
    int SetJITCompiler(asIJITCompiler *compiler) override { return engine->SetJITCompiler(compiler); }
    asIJITCompiler *GetJITCompiler() const override { return engine->GetJITCompiler(); }
    // The base interface gives the last parameter a default and this override does not. Defaults
    // follow the static type: a call through an asIScriptEngine pointer may omit it, a call on
    // this class must pass it.
    int RegisterGlobalFunction(const char *declaration, const asSFuncPtr &funcPointer, asDWORD callConv,
                               void *auxiliary) override {
        return engine->RegisterGlobalFunction(declaration, funcPointer, callConv, auxiliary);
    }
    // Counts and indexed getters answer from the same engine, so indexes from 0 to count - 1
    // match. A subclass that hides or adds entries has to override both halves of such a pair.
    asUINT GetGlobalFunctionCount() const override { return engine->GetGlobalFunctionCount(); }
    asIScriptFunction *GetGlobalFunctionByIndex(asUINT index) const override {
        return engine->GetGlobalFunctionByIndex(index);
    }
    asIScriptFunction *GetGlobalFunctionByDecl(const char *declaration) const override {
        return engine->GetGlobalFunctionByDecl(declaration);
    }
    // The engine keeps the address, not the value, so the variable must outlive every script that
    // can use it.
    int RegisterGlobalProperty(const char *declaration, void *pointer) override {
        return engine->RegisterGlobalProperty(declaration, pointer);
    }
    asUINT GetGlobalPropertyCount() const override { return engine->GetGlobalPropertyCount(); }
    // The wrapped engine writes straight into the caller's variables; the strings it hands out
    // stay its own.
    int GetGlobalPropertyByIndex(asUINT index, const char **name, const char **nameSpace, int *typeId,
                                 bool *isConst, const char **configGroup, void **pointer,
                                 asDWORD *accessMask) const override {
        return engine->GetGlobalPropertyByIndex(index, name, nameSpace, typeId, isConst, configGroup, pointer,
                                                accessMask);
    }
    int GetGlobalPropertyIndexByName(const char *name) const override {
        return engine->GetGlobalPropertyIndexByName(name);
    }
    int GetGlobalPropertyIndexByDecl(const char *decl) const override {
        return engine->GetGlobalPropertyIndexByDecl(decl);
    }
    // Has to come before the properties, methods and behaviours that name the type. A subclass
    // that renames a type here must do the same in those calls, or they name a type the engine
    // does not know.
    int RegisterObjectType(const char *obj, int byteSize, asDWORD flags) override {
        return engine->RegisterObjectType(obj, byteSize, flags);
    }
    int RegisterObjectProperty(const char *obj, const char *declaration, int byteOffset, int compositeOffset,
                               bool isCompositeIndirect) override {
        return engine->RegisterObjectProperty(obj, declaration, byteOffset, compositeOffset,
                                              isCompositeIndirect);
    }
    // An override that rewrites a declaration passes the other arguments on and returns the
    // engine's result. If it swallows a registration instead, it should return a non-negative
    // value, because the library reports failure with negative codes. A substituted function must
    // fit the calling convention passed with it.
    int RegisterObjectMethod(const char *obj, const char *declaration, const asSFuncPtr &funcPointer,
                             asDWORD callConv, void *auxiliary, int compositeOffset,
                             bool isCompositeIndirect) override {
        return engine->RegisterObjectMethod(obj, declaration, funcPointer, callConv, auxiliary,
                                            compositeOffset, isCompositeIndirect);
    }
    // Factories, reference counting and garbage collection hooks arrive here, not in
    // RegisterObjectMethod, so a subclass that overrides only the method call leaves them
    // unchanged.
    int RegisterObjectBehaviour(const char *obj, asEBehaviours behaviour, const char *declaration,
                                const asSFuncPtr &funcPointer, asDWORD callConv, void *auxiliary,
                                int compositeOffset, bool isCompositeIndirect) override {
        return engine->RegisterObjectBehaviour(obj, behaviour, declaration, funcPointer, callConv, auxiliary,
                                               compositeOffset, isCompositeIndirect);
    }
    int RegisterInterface(const char *name) override { return engine->RegisterInterface(name); }
    int RegisterInterfaceMethod(const char *intf, const char *declaration) override {
        return engine->RegisterInterfaceMethod(intf, declaration);
    }
    asUINT GetObjectTypeCount() const override { return engine->GetObjectTypeCount(); }
    asITypeInfo *GetObjectTypeByIndex(asUINT index) const override {
        return engine->GetObjectTypeByIndex(index);
    }
    // The engine keeps the factory pointer for string literals, so the factory must outlive the
    // engine's use of it, well past this object.
    int RegisterStringFactory(const char *datatype, asIStringFactory *factory) override {
        return engine->RegisterStringFactory(datatype, factory);
    }
    int GetStringFactoryReturnTypeId(asDWORD *flags) const override {
        return engine->GetStringFactoryReturnTypeId(flags);
    }
    // Makes the bracket form stand for the given template: with "array<T>" registered as the
    // default, a script's int[] means array<int>.
    int RegisterDefaultArrayType(const char *type) override { return engine->RegisterDefaultArrayType(type); }
    int GetDefaultArrayTypeId() const override { return engine->GetDefaultArrayTypeId(); }
    int RegisterEnum(const char *type) override { return engine->RegisterEnum(type); }
    // The enum must already be registered under the same name, so an override that renames one has
    // to rename it in both calls.
    int RegisterEnumValue(const char *type, const char *name, int value) override {
        return engine->RegisterEnumValue(type, name, value);
    }
    asUINT GetEnumCount() const override { return engine->GetEnumCount(); }
    asITypeInfo *GetEnumByIndex(asUINT index) const override { return engine->GetEnumByIndex(index); }
    int RegisterFuncdef(const char *decl) override { return engine->RegisterFuncdef(decl); }
    asUINT GetFuncdefCount() const override { return engine->GetFuncdefCount(); }
    asITypeInfo *GetFuncdefByIndex(asUINT index) const override { return engine->GetFuncdefByIndex(index); }
    int RegisterTypedef(const char *type, const char *decl) override {
        return engine->RegisterTypedef(type, decl);
    }
    asUINT GetTypedefCount() const override { return engine->GetTypedefCount(); }
    asITypeInfo *GetTypedefByIndex(asUINT index) const override { return engine->GetTypedefByIndex(index); }
    // The open group is state of the wrapped engine: until EndConfigGroup, registrations made
    // directly on that engine join it too.
    int BeginConfigGroup(const char *groupName) override { return engine->BeginConfigGroup(groupName); }
    int EndConfigGroup() override { return engine->EndConfigGroup(); }
    int RemoveConfigGroup(const char *groupName) override { return engine->RemoveConfigGroup(groupName); }
    // Returns the previous mask, which a caller needs to restore it; the new one also applies to
    // later registrations made without the forwarder.
    asDWORD SetDefaultAccessMask(asDWORD defaultMask) override {
        return engine->SetDefaultAccessMask(defaultMask);
    }
    // Stays set on the wrapped engine, so a caller that changes it for one registration must set
    // it back before others follow.
    int SetDefaultNamespace(const char *nameSpace) override { return engine->SetDefaultNamespace(nameSpace); }
    const char *GetDefaultNamespace() const override { return engine->GetDefaultNamespace(); }
    // The flag decides whether a missing module is created or an existing one replaced. The module
    // belongs to the wrapped engine, and building it does not pass through this class.
    asIScriptModule *GetModule(const char *module, asEGMFlags flag) override {
        return engine->GetModule(module, flag);
    }
    int DiscardModule(const char *module) override { return engine->DiscardModule(module); }
    asUINT GetModuleCount() const override { return engine->GetModuleCount(); }
    asIScriptModule *GetModuleByIndex(asUINT index) const override { return engine->GetModuleByIndex(index); }
    asIScriptFunction *GetFunctionById(int funcId) const override { return engine->GetFunctionById(funcId); }
    // Lookups by name or declaration are not translated: after a subclass renames a type at
    // registration, the old name is not found unless this is overridden too.
    int GetTypeIdByDecl(const char *decl) const override { return engine->GetTypeIdByDecl(decl); }
    const char *GetTypeDeclaration(int typeId, bool includeNamespace) const override {
        return engine->GetTypeDeclaration(typeId, includeNamespace);
    }
    int GetSizeOfPrimitiveType(int typeId) const override { return engine->GetSizeOfPrimitiveType(typeId); }
    asITypeInfo *GetTypeInfoById(int typeId) const override { return engine->GetTypeInfoById(typeId); }
    asITypeInfo *GetTypeInfoByName(const char *name) const override {
        return engine->GetTypeInfoByName(name);
    }
    asITypeInfo *GetTypeInfoByDecl(const char *decl) const override {
        return engine->GetTypeInfoByDecl(decl);
    }
    // The caller owns the returned reference and releases it on the context itself.
    asIScriptContext *CreateContext() override { return engine->CreateContext(); }
    void *CreateScriptObject(const asITypeInfo *type) override { return engine->CreateScriptObject(type); }
    void *CreateScriptObjectCopy(void *obj, const asITypeInfo *type) override {
        return engine->CreateScriptObjectCopy(obj, type);
    }
    void *CreateUninitializedScriptObject(const asITypeInfo *type) override {
        return engine->CreateUninitializedScriptObject(type);
    }
    asIScriptFunction *CreateDelegate(asIScriptFunction *func, void *obj) override {
        return engine->CreateDelegate(func, obj);
    }
    int AssignScriptObject(void *dstObj, void *srcObj, const asITypeInfo *type) override {
        return engine->AssignScriptObject(dstObj, srcObj, type);
    }
    // The type must be the object's own, since it selects how the reference is dropped; the object
    // may be destroyed by this call.
    void ReleaseScriptObject(void *obj, const asITypeInfo *type) override {
        engine->ReleaseScriptObject(obj, type);
    }
    void AddRefScriptObject(void *obj, const asITypeInfo *type) override {
        engine->AddRefScriptObject(obj, type);
    }
    // A successful return code alone does not prove the cast worked: the pointer written to newPtr
    // can still be null and needs its own check.
    int RefCastObject(void *obj, asITypeInfo *fromType, asITypeInfo *toType, void **newPtr,
                      bool useOnlyImplicitCast) override {
        return engine->RefCastObject(obj, fromType, toType, newPtr, useOnlyImplicitCast);
    }
    asILockableSharedBool *GetWeakRefFlagOfScriptObject(void *obj, const asITypeInfo *type) const override {
        return engine->GetWeakRefFlagOfScriptObject(obj, type);
    }
    // Pairs with ReturnContext. Both reach the same engine, so a context requested through the
    // forwarder may be returned directly to the engine, and the other way round.
    asIScriptContext *RequestContext() override { return engine->RequestContext(); }
    void ReturnContext(asIScriptContext *ctx) override { engine->ReturnContext(ctx); }
    // The callbacks receive the wrapped engine as their engine argument, never this object, and
    // stay installed after it is gone.
    int SetContextCallbacks(asREQUESTCONTEXTFUNC_t requestCtx, asRETURNCONTEXTFUNC_t returnCtx,
                            void *param) override {
        return engine->SetContextCallbacks(requestCtx, returnCtx, param);
    }
    asETokenClass ParseToken(const char *string, size_t stringLength, asUINT *tokenLength) const override {
        return engine->ParseToken(string, stringLength, tokenLength);
    }
    // The flags choose a full cycle or single steps; for steps, the result tells whether the cycle
    // is finished, so it must reach the caller unchanged.
    int GarbageCollect(asDWORD flags, asUINT numIterations) override {
        return engine->GarbageCollect(flags, numIterations);
    }
    void GetGCStatistics(asUINT *currentSize, asUINT *totalDestroyed, asUINT *totalDetected,
                         asUINT *newObjects, asUINT *totalNewDestroyed) const override {
        engine->GetGCStatistics(currentSize, totalDestroyed, totalDetected, newObjects, totalNewDestroyed);
    }
    // Script objects usually find their engine through their type, which leads to the wrapped
    // engine, so an override here would not see those notifications.
    int NotifyGarbageCollectorOfNewObject(void *obj, asITypeInfo *type) override {
        return engine->NotifyGarbageCollectorOfNewObject(obj, type);
    }
    int GetObjectInGC(asUINT idx, asUINT *seqNbr, void **obj, asITypeInfo **type) override {
        return engine->GetObjectInGC(idx, seqNbr, obj, type);
    }
    void GCEnumCallback(void *reference) override { engine->GCEnumCallback(reference); }
    void ForwardGCEnumReferences(void *ref, asITypeInfo *type) override {
        engine->ForwardGCEnumReferences(ref, type);
    }
    void ForwardGCReleaseReferences(void *ref, asITypeInfo *type) override {
        engine->ForwardGCReleaseReferences(ref, type);
    }
    void SetCircularRefDetectedCallback(asCIRCULARREFFUNC_t callback, void *param) override {
        engine->SetCircularRefDetectedCallback(callback, param);
    }
    // Returns the pointer previously stored under the same type key. The slots are the wrapped
    // engine's, so data set here is read back through either object.
    void *SetUserData(void *data, asPWORD type) override { return engine->SetUserData(data, type); }
    void *GetUserData(asPWORD type) const override { return engine->GetUserData(type); }
    void SetEngineUserDataCleanupCallback(asCLEANENGINEFUNC_t callback, asPWORD type) override {
        engine->SetEngineUserDataCleanupCallback(callback, type);
    }
    void SetModuleUserDataCleanupCallback(asCLEANMODULEFUNC_t callback, asPWORD type) override {
        engine->SetModuleUserDataCleanupCallback(callback, type);
    }
    void SetContextUserDataCleanupCallback(asCLEANCONTEXTFUNC_t callback, asPWORD type) override {
        engine->SetContextUserDataCleanupCallback(callback, type);
    }
    void SetFunctionUserDataCleanupCallback(asCLEANFUNCTIONFUNC_t callback, asPWORD type) override {
        engine->SetFunctionUserDataCleanupCallback(callback, type);
    }
    // The wrapped engine keeps the callback and runs it when a type is destroyed, possibly long
    // after the registration, so it must not depend on this object.
    void SetTypeInfoUserDataCleanupCallback(asCLEANTYPEINFOFUNC_t callback, asPWORD type) override {
        engine->SetTypeInfoUserDataCleanupCallback(callback, type);
    }
    void SetScriptObjectUserDataCleanupCallback(asCLEANSCRIPTOBJECTFUNC_t callback, asPWORD type) override {
        engine->SetScriptObjectUserDataCleanupCallback(callback, type);
    }
    // Takes the function pointer by value and the calling convention as int, unlike the
    // registration calls; override makes the compiler reject a signature that differs from the
    // interface.
    int SetTranslateAppExceptionCallback(asSFuncPtr callback, void *param, int callConv) override {
        return engine->SetTranslateAppExceptionCallback(callback, param, callConv);
    }

  private:
    // Set once by the constructor and never reseated, as assignment is deleted. It is private, so
    // subclasses reach it through Engine() or by calling the base version of a method.
    AngelScript::asIScriptEngine *engine;
};
