-- The Takeuchi function for a few argument triples: deep recursion through
-- an entry routine as in the script.
local calls = 0
local tak
local function takStep(x, y, z)
  calls = calls + 1
  if y < x then
    return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
  else
    return z
  end
end
tak = function(x, y, z) return takStep(x, y, z) end
local sum = 0
for i = 0, 3 do
  sum = sum + tak(12 + i, 8, 4 - i) * (i + 1)
end
return sum * 1000000 + calls
