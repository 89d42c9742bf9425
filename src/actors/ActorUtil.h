#ifndef ACTOR_UTIL_H
#define ACTOR_UTIL_H

// Turning theme and song files into actor trees: the registry of actor
// classes (class name to creator), the kind of actor a path becomes, paths
// that omit their extension, and the placeholders that stand in for what
// cannot be loaded. Actor files come in downloaded packages, so nothing a
// file says ends the program: a broken file gives a placeholder and a
// message. Also the ties between actors and metrics (position, commands,
// "On" and "Off"). Main thread only.

#include "core/global.h"
#include "actors/Actor.h"
#include <vector>

class XmlNode;
class Song;
class Course;
struct RageTextureID;

namespace ActorUtil
{
	// The kinds of actor file (files/ has a FileType of its own).
	enum FileType
	{
		FT_Actor,     // an ".actor" INI file with the section [Actor]
		FT_Bitmap,
		FT_Sprite,
		FT_Movie,
		FT_Directory,
		FT_Xml,
		FT_Model,
		FT_Sound,
		NUM_FileType,
		FT_Invalid = NUM_FileType + 1
	};
	// "" for FT_Invalid.
	CStdString FileTypeToString( FileType ft );

	typedef Actor *(*CreateFn)( const CStdString &sDir, const XmlNode *pNode );

	// Classes register during static initialisation (REGISTER_ACTOR_CLASS);
	// a name registered twice is a programming error.
	void Register( const CStdString &sClassName, CreateFn pfn );
	bool IsRegistered( const CStdString &sClassName );
	// An unregistered name is a programming error.
	Actor *Create( const CStdString &sClassName, const CStdString &sDir, const XmlNode *pNode );

	FileType GetFileType( const CStdString &sPath );

	// Completes a path that omits its extension, asking the user through
	// "BROKEN_FILE_REFERENCE" when it matches several files or none, and
	// follows redirects. sName names the referencing folder in messages.
	void ResolvePath( CStdString &sPath, const CStdString &sName );
	inline void ResolveFileReference( CStdString &sPath, const CStdString &sName ) { ResolvePath( sPath, sName ); }

	// Of several matches of sPrefix + "*", the one file whose name without
	// its extension is sPrefix wins ("foo" picks foo.png beside foobar.png);
	// otherwise the list stays as it was.
	void NarrowToExactName( const CStdString &sPrefix, std::vector<CStdString> &asPaths );

	// Never null: what cannot be loaded gives a placeholder.
	Actor *LoadFromNode( const CStdString &sDir, const XmlNode *pNode );
	Actor *MakeActor( const RageTextureID &id );
	// The two placeholders: a 64x64 magenta quad at the screen centre, and
	// an invisible quad.
	Actor *MakeVisiblePlaceholder();
	Actor *MakeHiddenPlaceholder();

	void SetXYFromMetrics( Actor *pActor, const CStdString &sGroup );
	void LoadCommand( Actor &actor, const CStdString &sGroup, const CStdString &sCommandName );
	void LoadAllCommands( Actor &actor, const CStdString &sGroup );
	void LoadAndPlayCommand( Actor &actor, const CStdString &sGroup, const CStdString &sCommandName, Actor *pParent = nullptr );
	inline void RunOnCommand( Actor &actor, const CStdString &sGroup, Actor *pParent = nullptr ) { LoadAndPlayCommand( actor, sGroup, "On", pParent ); }
	inline void OffCommand( Actor &actor, const CStdString &sGroup ) { LoadAndPlayCommand( actor, sGroup, "Off" ); }
	void SetXYAndOnCommand( Actor *pActor, const CStdString &sGroup, Actor *pParent = nullptr );
	// Stable: equal z keeps the order.
	void SortByZPosition( std::vector<Actor *> &vActors );

	// Seams filled by the layers above (null by default): the game state's
	// current song and course, and the song library's random picks.
	typedef Song *(*GetSongFn)();
	typedef Course *(*GetCourseFn)();
	void SetCurrentSongFn( GetSongFn pfn );
	void SetCurrentCourseFn( GetCourseFn pfn );
	void SetRandomSongFn( GetSongFn pfn );
	void SetRandomCourseFn( GetCourseFn pfn );
	// The game state's current song through the seam; null without one.
	Song *GetCurrentSong();

	// What a folder without "default.xml", a model and a sound become; the
	// classes that load them fill these. Until then such a file gives the
	// visible placeholder.
	typedef Actor *(*MakeFromPathFn)( const CStdString &sPath );
	void SetMakeFromPathFn( FileType ft, MakeFromPathFn pfn );

	// Nested actor-file loads deeper than this give the visible placeholder,
	// so no file drives the stack over.
	const int MAX_LOAD_DEPTH = 64;
}

#define REGISTER_ACTOR_CLASS_WITH_NAME( NAME, FN ) \
	static const bool LUA_ACTOR_REGISTER_CONCAT( g_bActorClass_, __LINE__ ) = ( ActorUtil::Register( NAME, FN ), true );
#define LUA_ACTOR_REGISTER_CONCAT2( a, b ) a##b
#define LUA_ACTOR_REGISTER_CONCAT( a, b ) LUA_ACTOR_REGISTER_CONCAT2( a, b )

#endif
