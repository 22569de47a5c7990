/*
 * Keeps the list of OpenGL functions in one macro and expands it wherever something is needed per
 * function. Api turns the list into a struct of function pointers, and Load in GlApi.cpp walks the
 * same list to fill the global gl, so the declared and the loaded set cannot drift apart. The
 * pointers start out null, so Load has to succeed with a current context before calls are made
 * through gl. After that a call such as gl.Clear goes straight through its pointer.
 */
#pragma once
// GlApi: the OpenGL entry points the renderer uses, loaded through SDL_GL_GetProcAddress.
//
// Only the renderer's own .cpp files include this header. Everything listed here exists in both
// OpenGL 3.3 core and OpenGL ES 3.0, so the same calls run on desktop and on phones.
//
//   if (!Gl::Load()) { ... }              // after the context is made current
//   Gl::gl.Clear(GL_COLOR_BUFFER_BIT);
#include <GL/glcorearb.h>   // enums and function-pointer types only (no prototypes)

namespace Engine::Gl {

// Each row hands X a pointer type from glcorearb.h, the member name in Api and the real OpenGL
// name, which Load turns into the lookup string. A new function needs just a row here, but it
// becomes mandatory: Load returns false where it is absent. The type must belong to the named
// function, because Load casts the looked-up address to it and a mismatch would compile yet call
// with the wrong signature. Every row but the last ends in a backslash with nothing after it, and
// a line comment between rows would swallow the rest of the list.
#define FIVEFOLD_GL_FUNCTIONS(X)                                                   \
    X(PFNGLGETSTRINGPROC, GetString, glGetString)                                  \
    X(PFNGLGETINTEGERVPROC, GetIntegerv, glGetIntegerv)                            \
    X(PFNGLGETERRORPROC, GetError, glGetError)                                     \
    X(PFNGLVIEWPORTPROC, Viewport, glViewport)                                     \
    X(PFNGLSCISSORPROC, Scissor, glScissor)                                        \
    X(PFNGLENABLEPROC, Enable, glEnable)                                           \
    X(PFNGLDISABLEPROC, Disable, glDisable)                                        \
    X(PFNGLCLEARPROC, Clear, glClear)                                              \
    X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                               \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                                  \
    X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                                  \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, glBlendFuncSeparate)          \
    X(PFNGLCULLFACEPROC, CullFace, glCullFace)                                     \
    X(PFNGLFRONTFACEPROC, FrontFace, glFrontFace)                                  \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset, glPolygonOffset)                      \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                            \
    X(PFNGLFINISHPROC, Finish, glFinish)                                           \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                               \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                      \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                               \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                               \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, glBufferSubData)                      \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)                \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)       \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer)    \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor, glVertexAttribDivisor)    \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                         \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                      \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                            \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)             \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                      \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                         \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                            \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)          \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                      \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                               \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)       \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                                  \
    X(PFNGLUNIFORM1FPROC, Uniform1f, glUniform1f)                                  \
    X(PFNGLUNIFORM2FPROC, Uniform2f, glUniform2f)                                  \
    X(PFNGLUNIFORM3FPROC, Uniform3f, glUniform3f)                                  \
    X(PFNGLUNIFORM4FPROC, Uniform4f, glUniform4f)                                  \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)             \
    X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                            \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)                   \
    X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                            \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                               \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                      \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                      \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap, glGenerateMipmap)                   \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers)                \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers)       \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer)                \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, glFramebufferRenderbuffer) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus) \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, glGenRenderbuffers)             \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, glDeleteRenderbuffers)    \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, glBindRenderbuffer)             \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage, glRenderbufferStorage)    \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample, glRenderbufferStorageMultisample) \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, glBlitFramebuffer)                \
    X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                               \
    X(PFNGLREADBUFFERPROC, ReadBuffer, glReadBuffer)                               \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays)                               \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, glDrawElements)                         \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced, glDrawElementsInstanced)

// One pointer per row, named without the gl prefix because the object itself is called gl. Members
// default to null, and a call through one that has not been loaded is undefined behaviour,
// typically a crash. If Load returns false, the functions it did find are set while the missing
// ones stay null, so the table is then partly filled.
struct Api {
// Uses the first two columns and ignores the OpenGL name. The row for glClear becomes
// PFNGLCLEARPROC Clear = nullptr; while the loader's macro turns the same row into an assignment
// to gl.Clear of the address found for the string "glClear".
#define FIVEFOLD_GL_MEMBER(type, member, name) type member = nullptr;
    // The members appear in list order. The helper macro is undefined right after this expansion,
    // whereas the list macro has to stay defined for GlApi.cpp, which expands it again inside
    // Load.
    FIVEFOLD_GL_FUNCTIONS(FIVEFOLD_GL_MEMBER)
#undef FIVEFOLD_GL_MEMBER
};

// The loaded entry points of the current context (one context per process).
extern Api gl;

// Loads every entry point; false (with the missing name logged) when one is absent.
bool Load();

} // namespace Engine::Gl
