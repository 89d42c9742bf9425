-- Serialize(v) turns a value into Lua source that gives the value back:
-- "return " followed by a constructor. The engine calls it to carry data
-- held in Lua across a reset of the Lua state. Functions, userdata and
-- tables that contain themselves cannot be written and raise an error.

local function SerializeValue( v, seen )
	local t = type( v )
	if t == "nil" then
		return "nil"
	elseif t == "boolean" then
		return v and "true" or "false"
	elseif t == "number" then
		if v ~= v then return "(0/0)" end
		if v == math.huge then return "(1/0)" end
		if v == -math.huge then return "(-1/0)" end
		return string.format( "%.17g", v )
	elseif t == "string" then
		return string.format( "%q", v )
	elseif t == "table" then
		if seen[v] then
			error( "Serialize: a table contains itself" )
		end
		seen[v] = true
		local parts = {}
		for key, value in pairs( v ) do
			parts[table.getn( parts ) + 1] = "[" .. SerializeValue( key, seen ) .. "]=" .. SerializeValue( value, seen )
		end
		seen[v] = nil
		return "{" .. table.concat( parts, "," ) .. "}"
	end
	error( "Serialize: cannot write a value of type " .. t )
end

function Serialize( v )
	return "return " .. SerializeValue( v, {} )
end
