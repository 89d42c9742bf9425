#ifndef LUA_BINDING_H
#define LUA_BINDING_H

// Binding an engine class to Lua. A bound object in Lua is a userdata holding
// one pointer to the engine object (Lua never owns it); the global named
// after the class holds its method table, the registry holds its metatable
// under the class name. Class tables are flat: a derived class's table holds
// every method of its bases, and its own method wins over a base method of
// the same name. Every Lua reset builds the tables again.
//
// To bind a class, in its .cpp file:
//
//   #include "themes/LuaBinding.h"
//   namespace {
//   int GetX( Foo *p, lua_State *L ) { lua_pushnumber( L, p->GetX() ); return 1; }
//   int SetX( Foo *p, lua_State *L ) { p->SetX( (float) luaL_checknumber( L, 1 ) ); return 0; }
//   const LuaMethod<Foo> g_FooMethods[] = { { "GetX", GetX }, { "SetX", SetX }, { nullptr, nullptr } };
//   }
//   REGISTER_LUA_CLASS( Foo, g_FooMethods )
//   REGISTER_LUA_DERIVED_CLASS( Bar, Foo, g_BarMethods )       // Bar derives from Foo
//   REGISTER_LUA_SINGLETON_CLASS( FooManager, g_Methods, "FOOMAN", FOOMAN ) // sets the global
//
// A method receives its object and the state with the object already
// removed, so its own arguments start at index 1; it returns its number of
// results. Lua raises errors with longjmp, which skips C++ destructors: read
// and check every argument (luaL_check*) before making any object with a
// destructor, and to fail later return LuaBindingError( L, "..." ) instead,
// which raises the error once the method's frame is gone.
//
// Push an object with LuaBinding<T>::PushSelf( L, p ), or a copy that Lua
// owns and destroys when it is collected with LuaBinding<T>::PushCopy( L, o )
// (for values the engine does not keep); take an argument that
// must be a bound object with LuaBinding<T>::CheckArg( L, n ), which logs and
// gives null for anything else.
//
// A class whose objects the engine may free while Lua still holds them
// installs a test with LuaBinding<T>::SetLiveCheck: a method called on an
// object that no longer lives raises a Lua error instead of running.

#include "core/global.h"
#include <lua.hpp>
#include <new>
#include <vector>

template<class T>
struct LuaMethod
{
	const char *szName;
	int (*pfn)( T *p, lua_State *L );
};

// Pushes the formatted message and returns the code that makes the method
// thunk raise it. Lua formats it: only %s, %d, %f, %p, %c and %% work.
int LuaBindingError( lua_State *L, const char *fmt, ... ) PRINTF(2,3);
const int LUA_BINDING_RAISE = -1;

namespace LuaBindingDetail
{
	// The thunk's self check failed: logs "isSelf: luaL_typeError, ..." and
	// raises the Lua error. Never returns.
	int RefuseSelf( lua_State *L, const char *szClass );
	// A non-self argument of the wrong class: logs "luaL_typeError, ...".
	void WarnArgType( int iArg, const char *szClass );
	// Whether slot iArg is a userdata whose metatable is the class's.
	bool IsObjectOf( lua_State *L, int iArg, const char *szClass );
	// The object of a method call is gone: raises the Lua error. Never returns.
	int RefuseStale( lua_State *L, const char *szClass, const void *p );
	// Builds the class table and metatable (steps shared by every class):
	// the methods are pushed by the caller as {name, closure upvalue} pairs.
	struct Entry { const char *szName; const void *pEntry; };
	void BuildClass( lua_State *L, const char *szClass, lua_CFunction pfnThunk, const std::vector<Entry> &aEntries );
	void SetSingletonGlobal( lua_State *L, const char *szGlobal, const char *szClass, void *p );
	void Register( void (*pfn)( lua_State *L ) );
}

template<class T>
class LuaBinding
{
public:
	// One bound method of T: either T's own function, or a base class's
	// method reached through the base's entry.
	struct Bound
	{
		const char *szName;
		int (*pfnCall)( const Bound &e, T *p, lua_State *L );
		int (*pfnOwn)( T *p, lua_State *L );
		const void *pBaseEntry;
	};

	static void PushSelf( lua_State *L, T *p )
	{
		void **pData = (void **) lua_newuserdata( L, sizeof(void *) );
		*pData = p;
		luaL_getmetatable( L, ClassName() );
		lua_setmetatable( L, -2 );
	}

	static void PushCopy( lua_State *L, const T &o )
	{
		// The pointer comes first, so the copy reads like any bound object;
		// the size tells the collector which objects it owns.
		static_assert( alignof(OwnedCopy) <= 8, "Lua aligns a userdata's block to 8 bytes" );
		OwnedCopy *pCopy = (OwnedCopy *) lua_newuserdata( L, sizeof(OwnedCopy) );
		pCopy->p = nullptr;
		pCopy->p = new (pCopy->storage) T( o );
		luaL_getmetatable( L, ClassName() );
		lua_pushcfunction( L, &CollectCopy );
		lua_setfield( L, -2, "__gc" );
		lua_setmetatable( L, -2 );
	}

	static T *CheckArg( lua_State *L, int iArg )
	{
		if( !LuaBindingDetail::IsObjectOf( L, iArg, ClassName() ) )
		{
			LuaBindingDetail::WarnArgType( iArg, ClassName() );
			return nullptr;
		}
		return *(T **) lua_touserdata( L, iArg );
	}

	// A singleton made after the last Lua reset publishes its global now;
	// every later reset publishes it again.
	static void PublishSingleton( lua_State *L )
	{
		if( Info().ppSingleton && *Info().ppSingleton && IsRegistered() )
			LuaBindingDetail::SetSingletonGlobal( L, Info().szGlobal, ClassName(), *Info().ppSingleton );
	}

	// Null: every object lives as long as Lua holds it.
	static void SetLiveCheck( bool (*pfn)( const T *p ) ) { Info().pfnIsLive = pfn; }

	static const char *ClassName() { return Info().szClass; }
	static bool IsRegistered() { return Info().szClass != nullptr; }

	// Used by the registration macros.
	static void Declare( const char *szClass, const LuaMethod<T> *pMethods, void (*pfnAddBase)( std::vector<Bound> & ),
		bool bBasesLast = false )
	{
		Info().szClass = szClass;
		Info().pMethods = pMethods;
		Info().pfnAddBase = pfnAddBase;
		Info().bBasesLast = bBasesLast;
		LuaBindingDetail::Register( &Build );
	}
	static void DeclareSingleton( const char *szGlobal, T **ppSingleton )
	{
		Info().szGlobal = szGlobal;
		Info().ppSingleton = ppSingleton;
	}

	// Every method of T with its bases'; of two with one name the later
	// answers. Base methods come first, so a class's own win; a class
	// declared with its bases last lists its own, then its bases' from the
	// nearest to the farthest, so the farthest base's win.
	static const std::vector<Bound> &AllMethods()
	{
		ClassInfo &info = Info();
		if( !info.bBuilt )
		{
			std::vector<Bound> aBase;
			if( info.pfnAddBase )
				info.pfnAddBase( aBase );
			if( !info.bBasesLast )
				info.aMethods = aBase;
			for( const LuaMethod<T> *m = info.pMethods; m && m->szName; ++m )
				info.aMethods.push_back( Bound{ m->szName, &CallOwn, m->pfn, nullptr } );
			// The bases' list runs farthest first, and no name repeats
			// within one class: reversed, it runs nearest first.
			if( info.bBasesLast )
				info.aMethods.insert( info.aMethods.end(), aBase.rbegin(), aBase.rend() );
			info.bBuilt = true;
		}
		return info.aMethods;
	}

	// Adds the methods of base class B (and its bases) to a derived class's
	// list, each reached through B's entry with the pointer converted.
	template<class D>
	static void AddTo( std::vector<typename LuaBinding<D>::Bound> &aOut )
	{
		for( const Bound &e: AllMethods() )
			aOut.push_back( typename LuaBinding<D>::Bound{ e.szName, &LuaBinding<D>::template CallBase<T>, nullptr, &e } );
	}

	template<class B>
	static int CallBase( const Bound &e, T *p, lua_State *L )
	{
		const typename LuaBinding<B>::Bound &b = *(const typename LuaBinding<B>::Bound *) e.pBaseEntry;
		return b.pfnCall( b, static_cast<B *>( p ), L );
	}

private:
	struct ClassInfo
	{
		const char *szClass = nullptr;
		const LuaMethod<T> *pMethods = nullptr;
		void (*pfnAddBase)( std::vector<Bound> & ) = nullptr;
		const char *szGlobal = nullptr;
		T **ppSingleton = nullptr;
		bool (*pfnIsLive)( const T *p ) = nullptr;
		std::vector<Bound> aMethods;
		bool bBasesLast = false;
		bool bBuilt = false;
	};
	static ClassInfo &Info() { static ClassInfo info; return info; }

	static int CallOwn( const Bound &e, T *p, lua_State *L ) { return e.pfnOwn( p, L ); }

	struct OwnedCopy
	{
		T *p;
		alignas(T) unsigned char storage[sizeof(T)];
	};
	static int CollectCopy( lua_State *L )
	{
		if( lua_objlen( L, 1 ) != sizeof(OwnedCopy) )
			return 0;
		OwnedCopy *pCopy = (OwnedCopy *) lua_touserdata( L, 1 );
		if( pCopy->p != nullptr )
			pCopy->p->~T();
		pCopy->p = nullptr;
		return 0;
	}

	// No object with a destructor lives here: a Lua error may leave this
	// frame by longjmp.
	static int Thunk( lua_State *L )
	{
		const Bound *pEntry = (const Bound *) lua_touserdata( L, lua_upvalueindex( 1 ) );
		if( !LuaBindingDetail::IsObjectOf( L, 1, ClassName() ) )
			return LuaBindingDetail::RefuseSelf( L, ClassName() );
		T *p = *(T **) lua_touserdata( L, 1 );
		if( Info().pfnIsLive && !Info().pfnIsLive( p ) )
			return LuaBindingDetail::RefuseStale( L, ClassName(), p );
		lua_remove( L, 1 );
		const int iRet = pEntry->pfnCall( *pEntry, p, L );
		if( iRet < 0 )
			return lua_error( L );
		return iRet;
	}

	static void Build( lua_State *L )
	{
		const std::vector<Bound> &aMethods = AllMethods();
		std::vector<LuaBindingDetail::Entry> aEntries;
		for( const Bound &e: aMethods )
			aEntries.push_back( LuaBindingDetail::Entry{ e.szName, &e } );
		LuaBindingDetail::BuildClass( L, ClassName(), &Thunk, aEntries );
		if( Info().ppSingleton && *Info().ppSingleton )
			LuaBindingDetail::SetSingletonGlobal( L, Info().szGlobal, ClassName(), *Info().ppSingleton );
	}
};

#define LUA_BINDING_CONCAT2( a, b ) a##b
#define LUA_BINDING_CONCAT( a, b ) LUA_BINDING_CONCAT2( a, b )

#define REGISTER_LUA_CLASS( T, METHODS ) \
	static const bool LUA_BINDING_CONCAT( g_bLuaBinding_, T ) = ( LuaBinding<T>::Declare( #T, METHODS, nullptr ), true );

#define REGISTER_LUA_DERIVED_CLASS( T, BASE, METHODS ) \
	static const bool LUA_BINDING_CONCAT( g_bLuaBinding_, T ) = ( LuaBinding<T>::Declare( #T, METHODS, \
		&LuaBinding<BASE>::template AddTo<T> ), true );

// Bar's table lists its own methods first and then Foo's and Foo's bases',
// so where two share a name the base's answers.
#define REGISTER_LUA_DERIVED_CLASS_BASES_LAST( T, BASE, METHODS ) \
	static const bool LUA_BINDING_CONCAT( g_bLuaBinding_, T ) = ( LuaBinding<T>::Declare( #T, METHODS, \
		&LuaBinding<BASE>::template AddTo<T>, true ), true );

#define REGISTER_LUA_SINGLETON_CLASS( T, METHODS, GLOBALNAME, SINGLETON ) \
	static const bool LUA_BINDING_CONCAT( g_bLuaBinding_, T ) = ( LuaBinding<T>::DeclareSingleton( GLOBALNAME, &SINGLETON ), \
		LuaBinding<T>::Declare( #T, METHODS, nullptr ), true );

#endif
